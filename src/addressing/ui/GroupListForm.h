#pragma once
// "Group Address Maintenance": the address groups in group order. With no groups yet it starts
// straight away with a new one.
#include <string>

#include "addressing/AddressGroupManager.h"
#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing {
class AddressBook;
}

namespace addressing::ui {

class GroupListForm final : public CollectionListForm<AddressGroupManager, AddressGroup> {
 public:
  GroupListForm(QWidget* owner, AddressGroupManager& groups, const AddressBook* book,
                std::string fileName = std::string(store::kGroupsFile));

  const AddressGroup* GroupAt(int row) const { return RowAt(row); }

 protected:
  void showEvent(QShowEvent* event) override;
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;

 private:
  const AddressBook* m_book;
  bool m_shown = false;
};

}  // namespace addressing::ui
