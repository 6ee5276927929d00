/*
 * Fills the generic list-maintenance form with address-book entries. Each row's text is built from
 * an entry's alias, name, address and popup letter. New and Edit open AddressForm; Delete asks for
 * confirmation. m_rows points at entries held by the book, and the book's lock is held while those
 * entries are read.
 */
#include "addressing/ui/AddressListForm.h"

#include <memory>

#include "addressing/ui/AddressForm.h"
#include "addressing/ui/FieldText.h"

namespace addressing::ui {

AddressListForm::AddressListForm(QWidget* owner, AddressBook& book, std::string fileName)
    : CollectionListForm(owner, "AddrList",
                         {"Address Book Maintenance", "Tag/Alias`TName`TAddress`TPopup?",
                          "Address Maintenance Exit Confirmation", "address book", dialogs::HelpTopic::AddressBook},
                         std::move(fileName), book) {
  FinishList({90, 150, 220, 50});
}

std::string AddressListForm::RowText(int row) const {
  // Reading under the book's lock keeps these reads from overlapping AddressForm::accept, which
  // writes under the same lock.
  auto lock = m_collection.Lock();
  const MailAddress& e = *m_rows[std::size_t(row)];
  char popup = PopupLetter(e.PopupFlag());
  // The view points at the local popup character; CellRowText copies it into the row before the
  // function returns.
  return CellRowText({e.Alias(), e.FullName(), e.Address(), std::string_view(&popup, 1)});
}

bool AddressListForm::NewRow() {
  // The stored line of an entry with every field empty and the popup flag off.
  auto entry = std::make_unique<MailAddress>("\\\\N");
  // With no book, nothing is locked or repositioned. The entry goes into the book only after OK,
  // and a cancelled entry is freed by its unique_ptr.
  AddressForm form(this, *entry, nullptr);
  if (form.exec() != QDialog::Accepted) return false;
  m_rows.push_back(m_collection.Insert(std::move(entry)));
  return true;
}

bool AddressListForm::EditRow(int row) {
  AddressForm form(this, *m_rows[std::size_t(row)], &m_collection);
  // An OK that changed nothing is not reported as an edit.
  return form.exec() == QDialog::Accepted && form.Modified();
}

bool AddressListForm::DeleteRow(int row) {
  std::string name;
  {
    auto lock = m_collection.Lock();
    // The name is copied and the lock released before the confirmation dialog, so the book is not
    // held while waiting on the user.
    name = m_rows[std::size_t(row)]->FullName();
  }
  return DeleteAfterAsking(row, "EMail Address Delete Confirmation",
                           "Are you sure you want to delete the email address entry for " + name + "?");
}

}  // namespace addressing::ui
