#pragma once
// A form shown inside a notebook page of the main window: one list in a cell box, its pop-up menus
// and the text of the last "find".
#include <QMenu>
#include <functional>
#include <string>

#include "kit/ui/BaseForm.h"

namespace kit::ui {
class wCellBox;
}

namespace shell::ui {

class BaseMainForm : public kit::ui::BaseForm {
 public:
  BaseMainForm(QWidget* owner, std::string placementName);
  // The list stops asking for rows: the dialog's own destructor hides it, and a hidden list lays its
  // rows out once more, when the view that supplies them is already gone.
  ~BaseMainForm() override;

  kit::ui::wCellBox* Box() const { return m_box; }
  // Carries out a command of the views; false when this view has no such command.
  virtual bool OnCommand(int command);
  // Fills the rows from the list as it is now.
  virtual void LoadRows() = 0;
  virtual int RowCount() const = 0;
  virtual std::string RowTextAt(int row) const = 0;
  const std::string& SearchText() const { return m_searchText; }

  // The main window refreshes its status lines when the list changes.
  std::function<void()> onListChanged;
  // What the main window's commands look at changed: the selection, the rows, the open windows or
  // the search hits.
  std::function<void()> onCommandStateChanged;

 protected:
  bool Layout(bool layoutFlag) override;
  void ListChanged() {
    if (onListChanged) onListChanged();
    CommandStateChanged();
  }
  void CommandStateChanged() {
    if (onCommandStateChanged) onCommandStateChanged();
  }
  // The many-windows question; true when the rows may be opened.
  bool MayOpen(int selected, const char* title) const;
  void Find(int command);
  virtual void FillRowMenu(QMenu& menu) = 0;
  virtual void FillSpaceMenu(QMenu& menu) = 0;
  // Adds an item that runs a command of this view.
  QAction* AddItem(QMenu& menu, const char* label, int command);
  void AddHelpItems(QMenu& menu);

  kit::ui::wCellBox* m_box = nullptr;
  std::string m_searchText;

 private:
  int m_lastFind = -1;
};

}  // namespace shell::ui
