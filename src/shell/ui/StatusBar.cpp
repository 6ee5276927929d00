/*
 * Lays out and draws the main window's two status panels, mail on the left and send on the right.
 * Each panel is a sunken frame holding a plain-text label and a percentage gauge that starts
 * hidden. All sizes are written in dialog units and converted to pixels by DuX and DuY. Progress
 * values pass through one ProgressGauge rule per panel, which decides whether a gauge is shown,
 * hidden or updated. resizeEvent splits the width between the panels and right-aligns each gauge,
 * letting the label fill the space to its left.
 */
#include "shell/ui/StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include "kit/ui/WindowPlacement.h"

namespace shell::ui {
namespace {

QProgressBar* MakeGauge(QWidget* parent) {
  auto* gauge = new QProgressBar(parent);
  gauge->setRange(0, 100);
  gauge->setFormat("%v%");
  gauge->setTextVisible(true);
  gauge->hide();
  return gauge;
}

QFrame* MakePanel(QWidget* parent, QLabel*& text) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  text = new QLabel(panel);
  text->setTextFormat(Qt::PlainText);
  return panel;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  m_mailPanel = MakePanel(this, m_mailText);
  m_sendPanel = MakePanel(this, m_sendText);
  m_mailGauge = MakeGauge(m_mailPanel);
  m_sendGauge = MakeGauge(m_sendPanel);
  // Sizes before the first layout.
  m_mailPanel->setGeometry(DuX(2), DuY(1), DuX(160), DuY(12));
  m_sendPanel->setGeometry(DuX(164), DuY(1), DuX(100), DuY(12));
  m_mailGauge->setGeometry(DuX(130), DuY(1), DuX(40), DuY(10));
  m_sendGauge->setGeometry(DuX(70), DuY(1), DuX(40), DuY(10));
  setFixedHeight(DuY(15));
}

// Rounds to the nearest pixel: 2.4 units at 2.0 pixels per unit gives 4.8 + 0.5, which truncates
// to 5.
int StatusBar::DuX(double units) const { return int(units * kit::ui::DialogUnitX(this) + 0.5); }
int StatusBar::DuY(double units) const { return int(units * kit::ui::DialogUnitY(this) + 0.5); }

QSize StatusBar::sizeHint() const { return QSize(DuX(266), DuY(15)); }

void StatusBar::SetMailText(const QString& text) { m_mailText->setText(text); }
void StatusBar::SetSendText(const QString& text) { m_sendText->setText(text); }
QString StatusBar::MailText() const { return m_mailText->text(); }
QString StatusBar::SendText() const { return m_sendText->text(); }

void StatusBar::SetMailProgress(int value) { Apply(m_mailGauge, m_mailRule, value); }
void StatusBar::SetSendProgress(int value) { Apply(m_sendGauge, m_sendRule, value); }

// The rule returns which of hide, show and set-value to apply. The value is clamped to 0..100, the
// range the gauge was given.
void StatusBar::Apply(QProgressBar* bar, work::ProgressGauge& rule, int value) {
  auto step = rule.Update(value);
  if (step.hide) bar->hide();
  if (step.show) bar->show();
  if (step.value) bar->setValue(std::clamp(*step.value, 0, 100));
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // While the window is minimized the panels keep their last layout.
  if (window()->isMinimized()) return;
  // Each panel takes half the width less three units. For example, 600 pixels wide at 2 pixels per
  // unit gives 300 - 6 = 294. Both sizes stop at zero.
  QSize panel(std::max(0, width() / 2 - DuX(3)), std::max(0, height() - DuY(2)));
  m_mailPanel->resize(panel);
  // The mail panel keeps its x of two units, so starting the send panel four units past its width
  // leaves a two-unit gap between them.
  m_sendPanel->setGeometry(panel.width() + DuX(4), DuY(1), panel.width(), panel.height());
  for (auto [frame, gauge, text] : {std::tuple{m_mailPanel, m_mailGauge, m_mailText},
                                    std::tuple{m_sendPanel, m_sendGauge, m_sendText}}) {
    // Gauge height is at most ten units and at least one pixel, and stays two pixels under the
    // panel's height on short bars.
    gauge->resize(DuX(40), std::min(DuY(10), std::max(1, panel.height() - 2)));
    // Right-aligned one unit in from the panel's edge; the label below stops a unit short of the
    // gauge's left edge.
    gauge->move(panel.width() - DuX(1) - gauge->width(), DuY(1));
    text->setGeometry(DuX(2), 0, std::max(0, gauge->x() - DuX(3)), panel.height());
  }
  update();
}

// A flat grey face with a raised edge: dark lines along the bottom and right, white lines along
// the top and left.
void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(204, 204, 204));
  p.setPen(QColor(128, 128, 128));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.setPen(Qt::white);
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
}

}  // namespace shell::ui
