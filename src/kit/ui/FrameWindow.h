#pragma once
// The base of the frame windows around a text (message windows, editors): a menu bar of named
// commands, one action each (CommandActions.h) for its item, keys and tool-bar button, prepared
// each time a menu opens, a size and position kept in the program profile under
// the window's position key, and the registration as "AppFrame" whenever the window is activated,
// so that dialogs and message boxes find their owner.
#include <QMainWindow>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/PostTarget.h"

class QAbstractButton;
class QMenu;

namespace kit {
class Profile;
}

namespace kit::ui {

class CommandActions;

// The registry name of the active frame window.
inline constexpr const char* kActiveFrameObject = "AppFrame";

class FrameWindow : public PostTarget<QMainWindow> {
 public:
  explicit FrameWindow(std::string positionKey);
  ~FrameWindow() override;

  // Carries out a command, whether it applies now or not; RunCommand asks first.
  virtual void OnCommand(int command) = 0;
  // Whether a command applies now: the rule the window's actions are greyed by.
  virtual bool CommandEnabled(int command) const;
  // A command from a key, a button or another control: run only when it applies now.
  void RunCommand(int command);

  const std::string& PositionKey() const { return m_positionKey; }
  // The window's own action of a command; null when it has none.
  QAction* MenuItem(int command) const;
  // The menu of a title as written ("~File"), prepared as when it opens.
  QMenu* PreparedMenu(const char* title);

 protected:
  struct Item {
    int command;  // 0: a separator
    const char* label;
    bool checkable = false;
  };
  // A menu of the menu bar (parent null) or a submenu; it is prepared each time it opens.
  QMenu* AddMenu(QMenu* parent, const char* title);
  QAction* AddItem(QMenu* menu, int command, const char* label, bool checkable = false);
  void Fill(QMenu* menu, std::initializer_list<Item> items);
  // Keys of a command: those of its action, or of the text pane's item for it (an action without a
  // menu item is made when it has neither).
  void AddKeys(int command, const QKeySequence& keys);
  // Applies CommandEnabled to the window's actions; called whenever what it looks at may change.
  void RefreshCommands();
  // A tool-bar button shows its command's action: the window's own, or the item a text pane put
  // in the menus (greyed with it; a click runs the window's command, as the pane's key would).
  void BindButton(QAbstractButton& button, int command);
  // Sets the enabled and checked states of a menu's items as it opens.
  virtual void PrepareMenu(QMenu* menu) = 0;

  // The program profile that keeps placements and window settings; null without one.
  kit::Profile* Profile() const;
  // Restores the kept size and position, else gives the window the default size.
  void RestorePlacement(int defaultWidth, int defaultHeight);
  // Shows the window; from then on each move and size change is kept.
  void ShowPlaced();

  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SavePlacement();
  void Carry(int command);
  // The item another command set (a text pane's) put in the menus for a command this window has
  // no action of its own for.
  QAction* PaneItem(int command) const;

  std::string m_positionKey;
  std::unique_ptr<CommandActions> m_commands;
  std::vector<std::pair<std::string, QMenu*>> m_menus;
  bool m_placed = false;
};

}  // namespace kit::ui
