#pragma once
// "Group Address Maintenance": the address groups in group order. With no groups yet it starts
// straight away with a new one.
#include <string>
#include <vector>

#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing {
class AddressBook;
class AddressGroup;
class AddressGroupManager;
}

namespace addressing::ui {

class GroupListForm final : public ListMaintenanceForm {
 public:
  GroupListForm(QWidget* owner, AddressGroupManager& groups, const AddressBook* book,
                std::string fileName = std::string(store::kGroupsFile));

  const AddressGroup* GroupAt(int row) const;

 protected:
  void showEvent(QShowEvent* event) override;
  int RowCount() const override { return int(m_rows.size()); }
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;
  int SaveCollection(const std::string& fileName) override;
  void ReloadCollection(const std::string& fileName) override;

 private:
  void FillRows();

  AddressGroupManager& m_groups;
  const AddressBook* m_book;
  std::vector<AddressGroup*> m_rows;
  bool m_shown = false;
};

}  // namespace addressing::ui
