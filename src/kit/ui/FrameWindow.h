#pragma once
// The base of the frame windows around a text (message windows, editors): a menu bar of numbered
// commands prepared each time a menu opens, a size and position kept in the program profile under
// the window's position key, and the registration as "AppFrame" whenever the window is activated,
// so that dialogs and message boxes find their owner.
#include <QMainWindow>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/PostTarget.h"

class QMenu;

namespace kit {
class Profile;
}

namespace kit::ui {

// The registry name of the active frame window.
inline constexpr const char* kActiveFrameObject = "AppFrame";

class FrameWindow : public PostTarget<QMainWindow> {
 public:
  explicit FrameWindow(std::string positionKey);
  ~FrameWindow() override;

  virtual void OnCommand(int command) = 0;

  const std::string& PositionKey() const { return m_positionKey; }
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
  // Sets the enabled and checked states of a menu's items as it opens.
  virtual void PrepareMenu(QMenu* menu) = 0;

  // The program profile that keeps placements and window settings; null without one.
  kit::Profile* Profile() const;
  // Restores the kept size and position, else gives the window the default size.
  void RestorePlacement(int defaultWidth, int defaultHeight);
  // Shows the window; from then on each move and size change is kept.
  void ShowPlaced();

  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SavePlacement();

  std::string m_positionKey;
  std::vector<std::pair<int, QAction*>> m_items;
  std::vector<std::pair<std::string, QMenu*>> m_menus;
  bool m_placed = false;
};

}  // namespace kit::ui
