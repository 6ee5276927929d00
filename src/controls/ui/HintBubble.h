#pragma once
// wHintBubble: a small pop-up that explains a tool-bar button while the pointer rests on it — a
// rounded box with a pointer whose tip touches the button, holding one or more lines of text. It
// watches its owner button through an event filter, so the button needs no code for it. The bubble
// is a window of its own and deletes itself when its owner goes.
#include <QColor>
#include <QPolygon>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace controls::ui {

enum HintBubbleStyle : unsigned {
  HBS_CENTER = 0x08,     // centre each line (otherwise left-aligned)
  HBS_OWNERSHOW = 0x80,  // the owner may show the bubble at once (ShowNow)
};

class wHintBubble : public QWidget {
  Q_OBJECT
 public:
  // `offset` is the anchor point relative to the owner's lower-left corner, x to the right and y
  // upwards; delays are in milliseconds: a show delay of 0 shows at once, a hide delay of 0 never
  // hides on its own.
  wHintBubble(QWidget* owner, int id, const QString& text, unsigned style, QPoint offset, int showDelayMs,
              int hideDelayMs);
  ~wHintBubble() override;

  void SetText(const QString& text);
  void SetOwner(QWidget* owner);
  void SetColors(const QColor& text, const QColor& background);
  void SetDelays(int showDelayMs, int hideDelayMs);
  // The owner's request to show the bubble now (honoured only with HBS_OWNERSHOW while hidden).
  void ShowNow();

  QWidget* Owner() const { return m_owner; }
  const std::vector<QString>& Lines() const { return m_lines; }
  const std::vector<QRect>& LineRects() const { return m_lineRects; }
  QRect Body() const { return m_body; }
  QPolygon Pointer() const { return m_pointer; }
  int ShowDelay() const { return m_showDelay; }
  int HideDelay() const { return m_hideDelay; }
  int Id() const { return m_id; }

  // The creation parameters the tool bars use: delay from `hintDelay` seconds (0 means 300 ms),
  // hidden after 15 seconds.
  static int ShowDelayFor(int hintDelaySeconds) { return hintDelaySeconds > 0 ? hintDelaySeconds * 1000 : 300; }
  static constexpr int kToolbarHideDelay = 15000;
  static constexpr unsigned kToolbarStyle = HBS_CENTER | HBS_OWNERSHOW;
  static constexpr int kToolbarIdBase = 20000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void LayoutBubble();
  void Place();
  void StartShowing(bool now);
  void HideBubble();
  void OnTimer();
  bool OwnerInActiveWindow() const;

  int m_id;
  unsigned m_style;
  QWidget* m_owner = nullptr;
  QPoint m_offset;
  int m_showDelay;
  int m_hideDelay;
  std::vector<QString> m_lines;
  std::vector<QRect> m_lineRects;
  QRect m_body;
  QPolygon m_pointer;
  QColor m_textColor{255, 255, 255};
  QColor m_backColor{0, 130, 130};
  QTimer m_timer;
  bool m_laidOut = false;
  QMetaObject::Connection m_ownerGone;
};

// Keeps the toolkit's own tool tips from showing over a widget and its present children, where hint
// bubbles explain the controls instead.
void SuppressToolTips(QWidget* widget);

}  // namespace controls::ui
