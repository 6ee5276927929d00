#pragma once
// "Address Book Maintenance": every address-book entry, in book order as opened; entries added here
// go to the end of the list until the dialog is opened again.
#include <string>
#include <vector>

#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing {
class AddressBook;
class MailAddress;
}

namespace addressing::ui {

class AddressListForm final : public ListMaintenanceForm {
 public:
  AddressListForm(QWidget* owner, AddressBook& book, std::string fileName = std::string(store::kAddressBookFile));

  const MailAddress* EntryAt(int row) const;

 protected:
  int RowCount() const override { return int(m_rows.size()); }
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;
  int SaveCollection(const std::string& fileName) override;
  void ReloadCollection(const std::string& fileName) override;

 private:
  AddressBook& m_book;
  std::vector<MailAddress*> m_rows;
};

}  // namespace addressing::ui
