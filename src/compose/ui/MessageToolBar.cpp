/*
 * Turns each entry of the message tool bar table into a bar button with its hint, command, Latin-1
 * text and icon name, and hands the list to the shared button bar. The left and right places lay
 * the buttons out as a column; top and bottom lay them out as a row. SetSendHint later changes the
 * first button's hint text.
 */
#include "compose/ui/MessageToolBar.h"

#include "compose/MessageCommands.h"
#include "controls/ui/HintBubble.h"

namespace compose::ui {
namespace {

QString Text(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

std::vector<controls::ui::BarButton> BarButtons() {
  std::vector<controls::ui::BarButton> buttons;
  for (const MessageToolbarButton& b : kMessageToolbar)
    buttons.push_back({b.hint, b.command, Text(b.text), Text(b.iconName)});
  return buttons;
}

bool IsColumn(MessageToolbarLocation location) { return location == kToolbarLeft || location == kToolbarRight; }

}  // namespace

MessageToolBar::MessageToolBar(QWidget* owner, MessageToolbarLocation location, bool hints, int hintDelaySeconds)
    : ButtonBar(owner, BarButtons(), IsColumn(location),
                [column = IsColumn(location)](int i) { return ToolbarButtonOffset(i, column); }, hints, hintDelaySeconds),
      m_location(location) {}

void MessageToolBar::SetSendHint(bool send) {
  // With hints off there are no bubbles, so the change is skipped.
  if (Hints().empty() || !Hints().front()) return;
  Hints().front()->SetText(send ? Text(kSendHintText) : Text(kMessageToolbar.front().text));
}

}  // namespace compose::ui
