#include "compose/ui/MessageToolBar.h"

#include <QIcon>
#include <QToolButton>

#include "compose/MessageCommands.h"
#include "desktop/ui/ToolIcons.h"
#include "controls/ui/HintBubble.h"

namespace compose::ui {
namespace {

QString Text(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Made once: every window shows the same pictures, and pictures made anew for each window would
// leave their rendered copies behind in the toolkit's pixmap cache.
const std::vector<QIcon>& ButtonIcons() {
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> made;
    for (const MessageToolbarButton& b : kMessageToolbar) made.push_back(desktop::ui::ToolIcon(b.iconName));
    return made;
  }();
  return icons;
}

}  // namespace

MessageToolBar::MessageToolBar(QWidget* owner, MessageToolbarLocation location, bool hints, int hintDelaySeconds)
    : QWidget(owner), m_location(location) {
  const bool column = Column();
  const int length = ToolbarButtonOffset(int(kMessageToolbar.size()), column);
  if (column)
    setFixedSize(kToolbarThickness, length);
  else
    setFixedSize(length, kToolbarThickness);
  int i = 0;
  for (const MessageToolbarButton& b : kMessageToolbar) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(b.hint));
    button->setIcon(ButtonIcons()[std::size_t(i)]);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(kToolbarButtonSize, kToolbarButtonSize);
    int along = ToolbarButtonOffset(i, column);
    button->move(column ? QPoint(2, along) : QPoint(along, 2));
    connect(button, &QToolButton::clicked, this, [this, command = b.command] {
      if (onCommand) onCommand(command);
    });
    m_buttons.push_back(button);
    if (hints) {
      using controls::ui::wHintBubble;
      auto* bubble = new wHintBubble(button, wHintBubble::kToolbarIdBase + b.hint, Text(b.text),
                                     wHintBubble::kToolbarStyle, QPoint(kToolbarButtonSize, 0),
                                     wHintBubble::ShowDelayFor(hintDelaySeconds), wHintBubble::kToolbarHideDelay);
      bubble->SetColors(Qt::black, Qt::white);
      m_hints.emplace_back(bubble);
    }
    ++i;
  }
}

MessageToolBar::~MessageToolBar() {
  // Bubbles are windows of their own; they go with the bar.
  for (auto& hint : m_hints) delete hint.data();
}

QString MessageToolBar::HintText(int button) const {
  if (button < 0 || button >= int(m_hints.size()) || !m_hints[std::size_t(button)]) return {};
  QStringList lines;
  for (const QString& line : m_hints[std::size_t(button)]->Lines()) lines << line;
  return lines.join('\n');
}

void MessageToolBar::SetSendHint(bool send) {
  if (m_hints.empty() || !m_hints.front()) return;
  m_hints.front()->SetText(send ? Text(kSendHintText) : Text(kMessageToolbar.front().text));
}

}  // namespace compose::ui
