#pragma once
// The main window's menu bar, built from a table. Its items are the window's command actions, which
// its keys and tool bar share.
#include <QMenuBar>
#include <functional>
#include <map>
#include <string>

namespace kit::ui {
class CommandActions;
}

namespace shell::ui {

class MainMenu final : public QMenuBar {
 public:
  MainMenu(QWidget* parent, kit::ui::CommandActions& commands);

  // The command's action; null for a command the table does not hold.
  QAction* Item(int command) const;
  QMenu* Submenu(const char* title) const;

  // Called before a submenu opens, with its title as written in the table ("~Message", ...).
  std::function<void(const char* title, QMenu*)> onPrepare;

 private:
  kit::ui::CommandActions& m_commands;
  std::map<std::string, QMenu*> m_menus;
};

}  // namespace shell::ui
