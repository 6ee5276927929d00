/*
 * Builds three informational windows: a frameless, centred "Working ..." box, a plain widget page
 * with a not-implemented notice, and the product information dialog. The product dialog shows the
 * name, version and date from ProductInfo. When opened from the menu it focuses the escape hint
 * and offers OK; at start-up both are hidden. Centre sizes a window to its contents and moves it
 * to the middle of its screen's available area.
 */
#include "dialogs/ui/InfoForms.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/ProductInfo.h"

namespace dialogs::ui {
namespace {

void Centre(QWidget* w) {
  // adjustSize must come first so that rect() reflects the laid-out size. Centring before it would
  // use the default size.
  w->adjustSize();
  if (QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

WorkingForm::WorkingForm(QWidget* owner) : BaseForm(owner) {
  setObjectName("267");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* column = new QVBoxLayout(this);
  auto* text = new QLabel("Working ...");
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  Centre(this);
  FinishInitialisation();
}

NoNewsForm::NoNewsForm(QWidget* parent) : QWidget(parent) {
  setObjectName("14001");
  auto* column = new QVBoxLayout(this);
  auto* text = new QLabel("Sorry, the Newsreader portion is not yet implemented!");
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
}

AboutForm::AboutForm(QWidget* owner, Opened opened) : BaseForm(owner) {
  setObjectName("15000");
  setWindowTitle("Product Information");
  auto* column = new QVBoxLayout(this);
  auto* name = new QLabel(QString("<b>%1</b><br>%2").arg(kProductNameLine1, kProductNameLine2));
  name->setAlignment(Qt::AlignCenter);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  name->setFont(big);
  auto* rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  auto* version = new QLabel(kProductVersion);
  auto* date = new QLabel(kProductDate);
  version->setAlignment(Qt::AlignCenter);
  date->setAlignment(Qt::AlignCenter);
  m_escape = new QLabel("[ESC to exit]");
  m_escape->setObjectName("2000");
  m_escape->setAlignment(Qt::AlignCenter);
  // StrongFocus lets the label accept the keyboard focus it is given below, although labels
  // normally take none.
  m_escape->setFocusPolicy(Qt::StrongFocus);
  auto* ok = new QPushButton("OK");
  ok->setObjectName("1");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(name);
  column->addWidget(rule);
  column->addWidget(version);
  column->addWidget(date);
  column->addWidget(m_escape);
  column->addWidget(ok, 0, Qt::AlignCenter);
  if (opened == Opened::FromMenu) {
    m_escape->setFocus();
  } else {
    m_escape->hide();
    ok->hide();
  }
  Centre(this);
  FinishInitialisation();
}

}  // namespace dialogs::ui
