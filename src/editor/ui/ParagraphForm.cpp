/*
 * Holds the paragraph dialog's wrap column and indent in file-level variables that outlive each
 * dialog, so every ParagraphForm of the session opens with the last values used. The spin boxes
 * write back to them through Keep as they change. Each action button calls Press, which stores the
 * values and hands the change with both numbers to the Apply callback the pane supplied; the
 * dialog itself changes no text. Its screen position is read from the program profile when it is
 * built and written back when it is destroyed.
 */
#include "editor/ui/ParagraphForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/ui/HelpWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/WindowPlacement.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"

namespace editor::ui {
namespace {

// Stays -1 until the first dialog is built, which then takes the user's effective wrap column from
// the current settings; ResetSession puts it back to -1 so that the next dialog reads the settings
// again.
int g_wrapColumn = -1;  // -1 until the dialog first opens
int g_spaces = 4;
constexpr const char* kPlacementName = "Format";

kit::Profile* ProgramProfile() {
  return kit::ObjectRegistry::Instance().GetObject<kit::Profile>(shell::kProgramProfileObject);
}

}  // namespace

int ParagraphForm::SessionWrapColumn() { return g_wrapColumn; }
int ParagraphForm::SessionSpaces() { return g_spaces; }
void ParagraphForm::ResetSession() {
  g_wrapColumn = -1;
  g_spaces = 4;
}

ParagraphForm::ParagraphForm(QWidget* owner, Apply apply) : QDialog(owner), m_apply(std::move(apply)) {
  setWindowTitle(QStringLiteral("Paragraph Formatting Options"));
  if (g_wrapColumn < 0) g_wrapColumn = shell::CurrentSettings().EffectiveWrapColumn();
  m_wrap = new QSpinBox;
  m_wrap->setObjectName(QStringLiteral("wrap"));
  m_wrap->setRange(1, 9999);
  m_wrap->setValue(g_wrapColumn);
  m_spaces = new QSpinBox;
  m_spaces->setObjectName(QStringLiteral("spaces"));
  m_spaces->setRange(0, 99);
  m_spaces->setValue(g_spaces);
  m_quote = new QComboBox;
  m_quote->addItems({QStringLiteral(">"), QStringLiteral(">>"), QStringLiteral("QZ>")});
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Wrap at:"), m_wrap);
  fields->addRow(QStringLiteral("Spaces:"), m_spaces);
  fields->addRow(QStringLiteral("Quote:"), m_quote);
  // Connected only after both spin boxes exist and hold their starting values, because Keep reads
  // both and the setValue calls above would otherwise run it too early.
  connect(m_wrap, &QSpinBox::valueChanged, this, &ParagraphForm::Keep);
  connect(m_spaces, &QSpinBox::valueChanged, this, &ParagraphForm::Keep);

  auto* buttons = new QGridLayout;
  auto button = [&](const QString& label, int row, int column) {
    auto* b = new QPushButton(label);
    b->setObjectName(label);
    // No action button takes Enter when it has focus, so Enter goes to Done, the default button.
    b->setAutoDefault(false);
    buttons->addWidget(b, row, column);
    return b;
  };
  connect(button(QStringLiteral("Remove CR's"), 0, 0), &QPushButton::clicked, this, [this] { Press(Change::RemoveCRs); });
  connect(button(QStringLiteral("Rewrap "), 0, 1), &QPushButton::clicked, this, [this] { Press(Change::Rewrap); });
  connect(button(QStringLiteral("Indent"), 0, 2), &QPushButton::clicked, this, [this] { Press(Change::Indent); });
  // Quoting from this dialog is not offered: the buttons are there, and stay disabled.
  button(QStringLiteral("Remove Quoting"), 1, 0)->setEnabled(false);
  button(QStringLiteral("Add quoting"), 1, 1)->setEnabled(false);
  QPushButton* done = button(QStringLiteral("Done"), 2, 0);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  connect(button(QStringLiteral("Help"), 2, 1), &QPushButton::clicked, this,
          [this] { dialogs::ui::ShowHelp(dialogs::HelpTopic::Dialogs, this); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  adjustSize();
  // Without a program profile the dialog keeps its default placement, and nothing is saved when it
  // closes.
  if (kit::Profile* profile = ProgramProfile()) kit::ui::RestorePosition(*profile, this, kPlacementName);
}

ParagraphForm::~ParagraphForm() {
  if (kit::Profile* profile = ProgramProfile()) kit::ui::SavePosition(*profile, this, kPlacementName);
}

void ParagraphForm::Keep() {
  g_wrapColumn = m_wrap->value();
  g_spaces = m_spaces->value();
}

void ParagraphForm::Press(Change change) {
  Keep();
  if (m_apply) m_apply(change, g_wrapColumn, g_spaces);
}

}  // namespace editor::ui
