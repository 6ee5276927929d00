/*
 * Draws a hint as a frameless, translucent top-level window holding a rounded body and a
 * triangular pointer whose tip sits on an anchor point of the owner button. An event filter on the
 * owner drives it: entering or moving over the button starts a single-shot timer, while leaving,
 * clicking, typing or losing activation hides the bubble. The one timer serves both delays,
 * showing a hidden bubble when it fires and hiding a visible one. Layout is computed on the first
 * show and redone after text, owner or font changes.
 */
#include "controls/ui/HintBubble.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace controls::ui {

wHintBubble::wHintBubble(QWidget* owner, int id, const QString& text, unsigned style, QPoint offset,
                         int showDelayMs, int hideDelayMs)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_id(id),
      m_style(style),
      m_offset(offset),
      m_showDelay(std::max(0, showDelayMs)),
      m_hideDelay(std::max(0, hideDelayMs)) {
  setObjectName(QString::number(id));
  setAttribute(Qt::WA_TranslucentBackground);
  // Showing must leave the owner's window active, since every show and every check in the filter
  // requires that.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  SetText(text);
  SetOwner(owner);
}

wHintBubble::~wHintBubble() {
  if (m_owner) m_owner->removeEventFilter(this);
}

void wHintBubble::SetText(const QString& text) {
  m_lines.clear();
  for (const QString& line : text.split('\n')) m_lines.push_back(line);
  if (m_laidOut) LayoutBubble();
  update();
}

void wHintBubble::SetOwner(QWidget* owner) {
  if (m_owner) {
    m_owner->removeEventFilter(this);
    disconnect(m_ownerGone);
  }
  HideBubble();
  m_owner = owner;
  if (!m_owner) return;
  m_owner->installEventFilter(this);
  // The bubble lives as long as its button.
  m_ownerGone = connect(m_owner, &QObject::destroyed, this, [this] {
    m_owner = nullptr;
    delete this;
  });
  if (m_laidOut) LayoutBubble();
}

void wHintBubble::SetColors(const QColor& text, const QColor& background) {
  m_textColor = text;
  m_backColor = background;
  update();
}

void wHintBubble::SetDelays(int showDelayMs, int hideDelayMs) {
  m_showDelay = std::max(0, showDelayMs);
  m_hideDelay = std::max(0, hideDelayMs);
}

void wHintBubble::ShowNow() {
  if ((m_style & HBS_OWNERSHOW) && !isVisible()) StartShowing(true);
}

void wHintBubble::LayoutBubble() {
  QFontMetrics fm(font());
  int w = 0;
  for (const QString& line : m_lines) w = std::max(w, fm.horizontalAdvance(line));
  int h = fm.height();
  int n = int(m_lines.size());
  // The pointer stands on the body: the window is one line height taller than the body.
  resize(w + 7, n * h + h + 6);
  m_body = QRect(0, h, w + 6, n * h + 6);
  m_lineRects.clear();
  for (int i = 0; i < n; ++i) m_lineRects.push_back(QRect(3, m_body.top() + 3 + i * h, w, h));
  int quarter = (w + 6) / 4, half = (w + 6) / 2;
  m_pointer = QPolygon({QPoint(quarter, m_body.top()), QPoint(quarter, 0), QPoint(half, m_body.top())});
  m_laidOut = true;
}

void wHintBubble::Place() {
  if (!m_owner) return;
  // The tip lies on the anchor: offset from the owner's lower-left corner, y counted upwards.
  QPoint anchor = m_owner->mapToGlobal(QPoint(m_offset.x(), m_owner->height() - m_offset.y()));
  // The tip lies a quarter of the body width from the left, so shifting by that much puts it on
  // the anchor; with offset (10, 5) on a 30 px high owner the anchor is 5 px above its bottom
  // edge.
  QPoint target(anchor.x() - (m_body.width()) / 4, anchor.y());
  if (pos() != target) move(target);
  raise();
}

bool wHintBubble::OwnerInActiveWindow() const {
  return m_owner && m_owner->isVisible() && m_owner->window()->isActiveWindow();
}

void wHintBubble::StartShowing(bool now) {
  if (now || m_showDelay == 0) {
    if (!m_laidOut) LayoutBubble();
    Place();
    show();
    if (m_hideDelay > 0) m_timer.start(m_hideDelay);
  } else if (!isVisible() && !m_timer.isActive()) {
    m_timer.start(m_showDelay);
  }
}

void wHintBubble::HideBubble() {
  m_timer.stop();
  if (isVisible()) hide();
}

void wHintBubble::OnTimer() {
  m_timer.stop();
  if (isVisible()) {
    hide();  // the hide delay has passed
    return;
  }
  // The owner may have lost activation or visibility during the show delay.
  if (!OwnerInActiveWindow()) return;
  if (!m_laidOut) LayoutBubble();
  Place();
  show();
  if (m_hideDelay > 0) m_timer.start(m_hideDelay);
}

bool wHintBubble::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_owner) return false;
  switch (event->type()) {
    case QEvent::Enter:
      if (OwnerInActiveWindow()) StartShowing(false);
      else HideBubble();
      break;
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      // The position is in the owner's own coordinates; no bubble is started while a mouse button
      // is held.
      if (!OwnerInActiveWindow() || !m_owner->rect().contains(move->position().toPoint())) HideBubble();
      else if (move->buttons() == Qt::NoButton && !isVisible()) StartShowing(false);
      break;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
      HideBubble();
      break;
    case QEvent::Paint:
      // Each owner repaint is a chance to hide a bubble whose owner's window is no longer active.
      if (isVisible() && !OwnerInActiveWindow()) HideBubble();
      break;
    default:
      break;
  }
  return false;  // the button still gets every event
}

void wHintBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(m_body).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QPainterPath pointer;
  pointer.addPolygon(QPolygonF(m_pointer));
  pointer.closeSubpath();
  p.fillPath(path.united(pointer), m_backColor);
  p.setPen(m_textColor);
  Qt::Alignment align = Qt::AlignVCenter | ((m_style & HBS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
  // Bounded by both vectors, since text set before the first layout leaves no line rects yet.
  for (std::size_t i = 0; i < m_lines.size() && i < m_lineRects.size(); ++i)
    p.drawText(m_lineRects[i], int(align) | Qt::TextSingleLine, m_lines[i]);
}

void wHintBubble::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && m_laidOut) LayoutBubble();
}

namespace {

class ToolTipEater final : public QObject {
 public:
  using QObject::QObject;
  // Tool-tip events are consumed; every other event passes on.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

void SuppressToolTips(QWidget* widget) {
  // The eater is parented to the widget and goes with it; children added later are not covered.
  auto* eater = new ToolTipEater(widget);
  widget->installEventFilter(eater);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(eater);
}

}  // namespace controls::ui
