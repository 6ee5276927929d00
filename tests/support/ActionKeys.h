#pragma once
// The action a key of a window triggers: the one action among the window's whose keys include it.
// Null when no action carries the key, or when two do (the toolkit then runs neither).
#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <string_view>

namespace testing_support {

inline QAction* ActionWithKey(const QWidget& window, std::string_view keys) {
  const QKeySequence key(QString::fromLatin1(keys.data(), qsizetype(keys.size())));
  QAction* found = nullptr;
  for (QAction* action : window.findChildren<QAction*>()) {
    if (!action->shortcuts().contains(key)) continue;
    if (found && found != action) return nullptr;
    found = action;
  }
  return found;
}

// The item of a command in the window's menus, the text pane's items included.
inline QAction* MenuAction(const QWidget& window, int command) {
  for (QAction* action : window.findChildren<QAction*>())
    if (!action->menu() && action->data().toInt() == command && !action->text().isEmpty()) return action;
  return nullptr;
}

}  // namespace testing_support
