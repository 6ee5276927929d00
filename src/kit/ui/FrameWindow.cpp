#include "kit/ui/FrameWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/CommandActions.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"

namespace kit::ui {

FrameWindow::FrameWindow(std::string positionKey)
    : m_positionKey(std::move(positionKey)),
      m_commands(std::make_unique<CommandActions>(
          this, [this](int command) { return CommandEnabled(command); }, [this](int command) { Carry(command); })) {}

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
  QAction* action = m_commands->Add(command, label, checkable);
  menu->addAction(action);
  return action;
}

bool FrameWindow::CommandEnabled(int) const { return true; }

void FrameWindow::RunCommand(int command) { m_commands->Trigger(command); }

void FrameWindow::Carry(int command) {
  QPointer<FrameWindow> self(this);
  OnCommand(command);
  // What applies may have changed with it (a reply begun, another message shown).
  if (self) RefreshCommands();
}

QAction* FrameWindow::PaneItem(int command) const {
  if (m_commands->Find(command)) return nullptr;
  for (QAction* item : menuBar()->findChildren<QAction*>())
    if (!item->menu() && item->data().toInt() == command) return item;
  return nullptr;
}

void FrameWindow::AddKeys(int command, const QKeySequence& keys) {
  QAction* item = PaneItem(command);
  if (!item) return m_commands->AddKeys(command, keys);
  // The pane's item may carry the key already: a key twice on one action is ambiguous and dead.
  QList<QKeySequence> all = item->shortcuts();
  if (all.contains(keys)) return;
  all.append(keys);
  item->setShortcuts(all);
  item->setShortcutContext(Qt::WindowShortcut);
}

void FrameWindow::RefreshCommands() { m_commands->Refresh(); }

void FrameWindow::BindButton(QAbstractButton& button, int command) {
  if (QAction* item = PaneItem(command))
    return kit::ui::BindButton(button, *item, [this, command] { RunCommand(command); });
  m_commands->Bind(button, command);
}

void FrameWindow::Fill(QMenu* menu, std::initializer_list<Item> items) {
  for (const Item& i : items) {
    if (i.command == 0)
      menu->addSeparator();
    else
      AddItem(menu, i.command, i.label, i.checkable);
  }
}

QAction* FrameWindow::MenuItem(int command) const { return m_commands->Find(command); }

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
  RefreshCommands();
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

bool FrameWindow::event(QEvent* event) {
  // A key is offered here before the window's keys are matched: they are matched against what
  // applies now, never against a state from before the last change nobody announced.
  if (event->type() == QEvent::ShortcutOverride) RefreshCommands();
  return PostTarget<QMainWindow>::event(event);
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    kit::ObjectRegistry::Instance().PutObject(kActiveFrameObject, static_cast<QWidget*>(this));
    // Another window may have changed what applies here (a text search in the index view).
    RefreshCommands();
  }
  QMainWindow::changeEvent(event);
}

}  // namespace kit::ui
