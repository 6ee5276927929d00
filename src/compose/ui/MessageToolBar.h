#pragma once
// The message window's tool bar: twenty 30-pixel buttons in a row along the top or bottom, or in a
// column down the left or right with gaps between the groups. Each button explains itself with a
// hint bubble when the user wants hints on message windows.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "compose/MessageWindowSettings.h"

class QToolButton;

namespace controls::ui {
class wHintBubble;
}

namespace compose::ui {

class MessageToolBar final : public QWidget {
 public:
  // `hintDelaySeconds` as the settings keep it (0 means 300 ms); no bubbles when `hints` is off.
  MessageToolBar(QWidget* owner, MessageToolbarLocation location, bool hints, int hintDelaySeconds);
  ~MessageToolBar() override;

  MessageToolbarLocation Location() const { return m_location; }
  bool Column() const { return m_location == kToolbarLeft || m_location == kToolbarRight; }
  const std::vector<QToolButton*>& Buttons() const { return m_buttons; }
  const std::vector<QPointer<controls::ui::wHintBubble>>& Hints() const { return m_hints; }
  // The first button's hint: "reply" while reading, "send" while writing.
  void SetSendHint(bool send);
  QString HintText(int button) const;

  std::function<void(int command)> onCommand;

 private:
  MessageToolbarLocation m_location;
  std::vector<QToolButton*> m_buttons;
  std::vector<QPointer<controls::ui::wHintBubble>> m_hints;
};

}  // namespace compose::ui
