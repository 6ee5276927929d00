#pragma once
// The main window's menu bar, built from a table. Every item carries its command number; the window
// handles them all in one place.
#include <QMenuBar>
#include <functional>
#include <map>

namespace shell::ui {

class MainMenu final : public QMenuBar {
 public:
  explicit MainMenu(QWidget* parent = nullptr);

  QAction* Item(int command) const;
  // Before a menu is rebuilt: its old items are no longer found by Item().
  void ForgetItemsOf(const QMenu* menu);
  QMenu* Submenu(const char* title) const;

  // Called with the command number of any chosen item.
  std::function<void(int)> onCommand;
  // Called before a submenu opens, with its title as written in the table ("~Message", ...).
  std::function<void(const char* title, QMenu*)> onPrepare;

 private:
  std::map<int, QAction*> m_items;
  std::map<std::string, QMenu*> m_menus;
};

}  // namespace shell::ui
