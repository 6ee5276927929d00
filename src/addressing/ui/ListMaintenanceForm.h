#pragma once
// The shared frame of the address book, group and filter list dialogs: a multi-column list (790) and
// "~New" (31), "~Edit" (768), "~Delete" (769), "D~one" (33), "Cancel" (770).
//
// The list dialogs work directly on the program's collections. Every successful add, edit or delete
// sets the changed flag, which decides what leaving does: Done writes the collection's file; Cancel
// asks first and then reloads the collection from its file, so that memory agrees with the disk
// again. A write that fails is shown, and the dialog stays open with the changes, so that nothing
// the user did is lost without being told.
#include <cerrno>
#include <string>
#include <vector>

#include "addressing/DataFileText.h"
#include "dialogs/HelpPages.h"
#include "kit/ui/BaseForm.h"

namespace kit::ui {
class wCellBox;
}

namespace addressing::ui {

// Button numbers of the list dialogs.
inline constexpr int kNewButton = 31;
inline constexpr int kEditButton = 768;
inline constexpr int kDeleteButton = 769;
inline constexpr int kDoneButton = 33;
inline constexpr int kCancelButton = 770;

class ListMaintenanceForm : public kit::ui::BaseForm {
 public:
  ~ListMaintenanceForm() override;

  bool Changed() const { return m_changed; }
  kit::ui::wCellBox* List() const { return m_list; }

  void New();
  void EditSelected();
  void DeleteSelected();
  void Done();
  // Cancel, the Escape key and closing the window.
  void reject() override;

 protected:
  struct Texts {
    const char* title;
    const char* columns;       // cell-box titles, "`T" between them
    const char* exitTitle;     // of the question when leaving with unsaved changes
    const char* collection;    // "address book", in the message about a failed write
    dialogs::HelpTopic help;
  };
  ListMaintenanceForm(QWidget* owner, std::string placementName, const Texts& texts, std::string fileName);

  // Fills the list and finishes the form's set-up; the derived constructor's last call.
  void FinishList(const std::vector<int>& columnWidths);

  virtual int RowCount() const = 0;
  virtual std::string RowText(int row) const = 0;
  // Each returns true when it changed the collection.
  virtual bool NewRow() = 0;
  virtual bool EditRow(int row) = 0;
  virtual bool DeleteRow(int row) = 0;
  // 0, or the errno of the failed write.
  virtual int SaveCollection(const std::string& fileName) = 0;
  // Forgets the rows (they are about to be freed) and reads the file again.
  virtual void ReloadCollection(const std::string& fileName) = 0;

  // The delete question (OK, Cancel, Help); true when answered OK.
  static bool ConfirmDelete(const char* title, const std::string& text);

  void SetChanged() { m_changed = true; }
  void RowsChanged();
  void RowChanged(int row);
  int SelectedRow() const;
  const std::string& FileName() const { return m_fileName; }

 private:
  const Texts m_texts;
  std::string m_fileName;
  kit::ui::wCellBox* m_list = nullptr;
  bool m_changed = false;
};

// The list dialog of one collection (the address book, the groups, the filters): its rows point
// at the collection's entries, in the order the list shows them.
template <class Collection, class Row>
class CollectionListForm : public ListMaintenanceForm {
 protected:
  CollectionListForm(QWidget* owner, std::string placementName, const Texts& texts, std::string fileName,
                     Collection& collection)
      : ListMaintenanceForm(owner, std::move(placementName), texts, std::move(fileName)), m_collection(collection) {
    auto lock = m_collection.Lock();
    for (Row& row : m_collection) m_rows.push_back(&row);
  }

  Row* RowAt(int row) const { return row >= 0 && row < RowCount() ? m_rows[std::size_t(row)] : nullptr; }
  int RowCount() const override { return int(m_rows.size()); }

  // Asks the delete question; on OK the row leaves the list and its entry the collection.
  bool DeleteAfterAsking(int row, const char* title, const std::string& text) {
    if (!ConfirmDelete(title, text)) return false;
    Row* entry = m_rows[std::size_t(row)];
    m_rows.erase(m_rows.begin() + row);
    m_collection.Remove(entry);
    return true;
  }

  int SaveCollection(const std::string& fileName) override {
    int error = 0;
    return m_collection.Save(fileName, &error) == 0 ? 0 : (error ? error : EIO);
  }

  void ReloadCollection(const std::string& fileName) override {
    m_rows.clear();
    RowsChanged();
    m_collection.Load(fileName, ClearFirst::Yes);
  }

  Collection& m_collection;
  std::vector<Row*> m_rows;
};

}  // namespace addressing::ui
