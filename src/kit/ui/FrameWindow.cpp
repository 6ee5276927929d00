#include "kit/ui/FrameWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"

namespace kit::ui {

FrameWindow::FrameWindow(std::string positionKey) : m_positionKey(std::move(positionKey)) {}

FrameWindow::~FrameWindow() {
  kit::ObjectRegistry::Instance().RemoveObject(kActiveFrameObject, static_cast<const void*>(static_cast<QWidget*>(this)));
}

QMenu* FrameWindow::AddMenu(QMenu* parent, const char* title) {
  QMenu* menu = parent ? parent->addMenu(MnemonicText(title)) : menuBar()->addMenu(MnemonicText(title));
  m_menus.emplace_back(title, menu);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { PrepareMenu(menu); });
  return menu;
}

QAction* FrameWindow::AddItem(QMenu* menu, int command, const char* label, bool checkable) {
  QAction* action = menu->addAction(MnemonicText(label));
  action->setData(command);
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  m_items.emplace_back(command, action);
  return action;
}

void FrameWindow::Fill(QMenu* menu, std::initializer_list<Item> items) {
  for (const Item& i : items) {
    if (i.command == 0)
      menu->addSeparator();
    else
      AddItem(menu, i.command, i.label, i.checkable);
  }
}

QAction* FrameWindow::MenuItem(int command) const {
  for (const auto& [n, action] : m_items)
    if (n == command) return action;
  return nullptr;
}

QMenu* FrameWindow::PreparedMenu(const char* title) {
  for (auto& [name, menu] : m_menus)
    if (name == title) {
      // Everything that prepares the menu as it opens, the text pane's items included.
      emit menu->aboutToShow();
      return menu;
    }
  return nullptr;
}

kit::Profile* FrameWindow::Profile() const {
  return kit::ObjectRegistry::Instance().GetObject<kit::Profile>(kPlacementProfileObject);
}

void FrameWindow::RestorePlacement(int defaultWidth, int defaultHeight) {
  kit::Profile* profile = Profile();
  if (!profile || !HasStoredSize(*profile, m_positionKey) || !RestoreWindowPlacement(*profile, this, m_positionKey))
    resize(defaultWidth, defaultHeight);
}

void FrameWindow::ShowPlaced() {
  show();
  m_placed = true;
}

void FrameWindow::SavePlacement() {
  if (!m_placed || isMinimized()) return;
  if (kit::Profile* profile = Profile()) SaveWindowPlacement(*profile, this, m_positionKey);
}

void FrameWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  SavePlacement();
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  SavePlacement();
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    kit::ObjectRegistry::Instance().PutObject(kActiveFrameObject, static_cast<QWidget*>(this));
  QMainWindow::changeEvent(event);
}

}  // namespace kit::ui
