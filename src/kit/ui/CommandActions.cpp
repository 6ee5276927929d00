/*
 * Actions kept by command number, made once and shared by menus, keys and bound buttons; every
 * trigger, whether from a menu, a key or a button, ends in Trigger, which asks the rule again
 * before running the command.
 */
#include "kit/ui/CommandActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include "kit/ui/Mnemonics.h"

namespace kit::ui {

CommandActions::CommandActions(QWidget* window, Rule enabled, Run run)
    : m_window(window), m_enabled(std::move(enabled)), m_run(std::move(run)) {}

QAction* CommandActions::Add(int command, const char* label, bool checkable) {
  QAction* action = Find(command);
  // An existing action is reused, so a second Add makes neither a second action nor a second
  // connection.
  if (!action) {
    action = new QAction(m_window);
    action->setData(command);
    action->setShortcutContext(Qt::WindowShortcut);
    // Held by the window as well, so that a key works while no menu shows the action.
    m_window->addAction(action);
    QObject::connect(action, &QAction::triggered, m_window, [this, command] { Trigger(command); });
    m_actions.emplace(command, action);
  }
  // A null label or a false checkable leaves the action as it was.
  if (label) action->setText(MnemonicText(label));
  if (checkable) action->setCheckable(true);
  return action;
}

QAction* CommandActions::Find(int command) const {
  auto it = m_actions.find(command);
  return it == m_actions.end() ? nullptr : it->second;
}

void CommandActions::AddKeys(int command, const QKeySequence& keys) {
  QAction* action = Add(command, nullptr);
  QList<QKeySequence> all = action->shortcuts();
  // A key already on the action is not added twice.
  if (all.contains(keys)) return;
  all.append(keys);
  action->setShortcuts(all);
}

void CommandActions::Trigger(int command) {
  if (Enabled(command) && m_run) m_run(command);
}

void CommandActions::Refresh() {
  for (auto& [command, action] : m_actions) action->setEnabled(Enabled(command));
}

void CommandActions::Bind(QAbstractButton& button, int command) {
  QAction* action = Add(command, nullptr);
  BindButton(button, *action, [action] { action->trigger(); });
}

void BindButton(QAbstractButton& button, QAction& action, std::function<void()> click) {
  button.setEnabled(action.isEnabled());
  // The button follows every change of the action; the connection ends when the button is
  // destroyed.
  QObject::connect(&action, &QAction::changed, &button, [&button, &action] { button.setEnabled(action.isEnabled()); });
  QObject::connect(&button, &QAbstractButton::clicked, &action, std::move(click));
}

}  // namespace kit::ui
