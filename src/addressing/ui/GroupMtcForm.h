#pragma once
// "Distribution Group Maintenance": one group's tag, to-line, description and popup flag, and its
// members with what each resolves to.
//
// The four fields edit copies that reach the group only with Save, which then writes the whole group
// file at once. The member list acts on the group itself: members added, changed, switched or
// deleted here stay so even when the dialog is left with Cancel.
#include <string>

#include "kit/ui/BaseForm.h"
#include "store/StoreLayout.h"

class QCheckBox;
class QLineEdit;

namespace kit::ui {
class wCellBox;
}
namespace addressing {
class AddressBook;
class AddressGroup;
class AddressGroupManager;
}

namespace addressing::ui {

class LimitedTextEdit;

class GroupMtcForm final : public kit::ui::BaseForm {
 public:
  GroupMtcForm(QWidget* owner, AddressGroup& group, AddressGroupManager& groups, const AddressBook* book,
               std::string fileName = std::string(store::kGroupsFile));
  ~GroupMtcForm() override;

  kit::ui::wCellBox* Members() const { return m_members; }

  // "~Add": new members one after another, until the member dialog is cancelled.
  void Add();
  void EditSelected();
  void ToggleSelected();
  void DeleteSelected();
  // "~Save".
  void accept() override;

 private:
  int SelectedRow() const;
  void Refill();
  std::string RowText(int row) const;

  AddressGroup& m_group;
  AddressGroupManager& m_groups;
  const AddressBook* m_book;
  std::string m_fileName;
  QLineEdit* m_tag = nullptr;
  QLineEdit* m_toLine = nullptr;
  LimitedTextEdit* m_description = nullptr;
  QCheckBox* m_popup = nullptr;
  kit::ui::wCellBox* m_members = nullptr;
};

}  // namespace addressing::ui
