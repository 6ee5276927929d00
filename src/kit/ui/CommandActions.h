#pragma once
// The commands of one window as actions made in one place: a command's menu item, its keys and its
// tool-bar button all show the one action, so that one enabled state governs the three.
//
// The window gives the rule that says whether a command applies now (the rule its menus grey their
// items by). Refresh applies it to every action; the window calls it whenever what the rule looks
// at may have changed (a menu opening, a selection, a page turned, settings saved). Because a
// change can be missed, the rule is asked once more when an action is triggered: a stale state
// never runs a command that does not apply now.
#include <QKeySequence>
#include <QList>
#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QWidget;

namespace kit::ui {

class CommandActions final {
 public:
  using Rule = std::function<bool(int command)>;
  using Run = std::function<void(int command)>;
  // The actions belong to `window` and their keys work while it is active.
  CommandActions(QWidget* window, Rule enabled, Run run);
  CommandActions(const CommandActions&) = delete;
  CommandActions& operator=(const CommandActions&) = delete;

  // The command's action, made on first use with `label` (its "~" marks the mnemonic).
  QAction* Add(int command, const char* label, bool checkable = false);
  // Null for a command that has no action.
  QAction* Find(int command) const;
  // Adds keys to the command's action (made without a label when it has none yet).
  void AddKeys(int command, const QKeySequence& keys);
  // Whether the rule lets the command run now.
  bool Enabled(int command) const { return !m_enabled || m_enabled(command); }
  // Runs the command when the rule lets it; the way every action runs its command.
  void Trigger(int command);
  // Applies the rule to every action.
  void Refresh();
  // The button shows the command's action: it is greyed with it and triggers it.
  void Bind(QAbstractButton& button, int command);

 private:
  QWidget* m_window;
  Rule m_enabled;
  Run m_run;
  std::map<int, QAction*> m_actions;
};

// The button is greyed whenever the action is, and a click runs `click`.
void BindButton(QAbstractButton& button, QAction& action, std::function<void()> click);

}  // namespace kit::ui
