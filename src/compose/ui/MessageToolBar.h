#pragma once
// The message window's tool bar: twenty 30-pixel buttons in a row along the top or bottom, or in a
// column down the left or right with gaps between the groups. Each button explains itself with a
// hint bubble when the user wants hints on message windows.
#include "compose/MessageWindowSettings.h"
#include "controls/ui/ButtonBar.h"

namespace compose::ui {

class MessageToolBar final : public controls::ui::ButtonBar {
 public:
  // `hintDelaySeconds` as the settings keep it (0 means 300 ms); no bubbles when `hints` is off.
  MessageToolBar(QWidget* owner, MessageToolbarLocation location, bool hints, int hintDelaySeconds);

  MessageToolbarLocation Location() const { return m_location; }
  bool Column() const { return m_location == kToolbarLeft || m_location == kToolbarRight; }
  // The first button's hint: "reply" while reading, "send" while writing.
  void SetSendHint(bool send);

 private:
  MessageToolbarLocation m_location;
};

}  // namespace compose::ui
