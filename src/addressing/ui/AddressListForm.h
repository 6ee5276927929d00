#pragma once
// "Address Book Maintenance": every address-book entry, in book order as opened; entries added here
// go to the end of the list until the dialog is opened again.
#include <string>

#include "addressing/AddressBook.h"
#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing::ui {

class AddressListForm final : public CollectionListForm<AddressBook, MailAddress> {
 public:
  AddressListForm(QWidget* owner, AddressBook& book, std::string fileName = std::string(store::kAddressBookFile));

  const MailAddress* EntryAt(int row) const { return RowAt(row); }

 protected:
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;
};

}  // namespace addressing::ui
