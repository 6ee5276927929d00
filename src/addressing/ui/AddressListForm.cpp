#include "addressing/ui/AddressListForm.h"

#include <cerrno>
#include <memory>

#include "addressing/AddressBook.h"
#include "addressing/ui/AddressForm.h"
#include "addressing/ui/FieldText.h"
#include "kit/DialogService.h"

namespace addressing::ui {

AddressListForm::AddressListForm(QWidget* owner, AddressBook& book, std::string fileName)
    : ListMaintenanceForm(owner, "AddrList",
                          {"Address Book Maintenance", "Tag/Alias`TName`TAddress`TPopup?",
                           "Address Maintenance Exit Confirmation", "address book", dialogs::HelpTopic::AddressBook},
                          std::move(fileName)),
      m_book(book) {
  {
    auto lock = m_book.Lock();
    m_rows.reserve(m_book.Count());
    for (MailAddress& entry : m_book) m_rows.push_back(&entry);
  }
  FinishList({90, 150, 220, 50});
}

const MailAddress* AddressListForm::EntryAt(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[std::size_t(row)] : nullptr;
}

std::string AddressListForm::RowText(int row) const {
  auto lock = m_book.Lock();
  const MailAddress& e = *m_rows[std::size_t(row)];
  char popup = PopupLetter(e.PopupFlag());
  return CellRowText({e.Alias(), e.FullName(), e.Address(), std::string_view(&popup, 1)});
}

bool AddressListForm::NewRow() {
  // The stored line of an entry with every field empty and the popup flag off.
  auto entry = std::make_unique<MailAddress>("\\\\N");
  AddressForm form(this, *entry, nullptr);
  if (form.exec() != QDialog::Accepted) return false;
  m_rows.push_back(m_book.Insert(std::move(entry)));
  return true;
}

bool AddressListForm::EditRow(int row) {
  AddressForm form(this, *m_rows[std::size_t(row)], &m_book);
  return form.exec() == QDialog::Accepted && form.Modified();
}

bool AddressListForm::DeleteRow(int row) {
  MailAddress* entry = m_rows[std::size_t(row)];
  std::string name;
  {
    auto lock = m_book.Lock();
    name = entry->FullName();
  }
  if (kit::ShowMessage("EMail Address Delete Confirmation",
                       "Are you sure you want to delete the email address entry for " + name + "?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question, kit::HelpButton::Yes) != kit::MBID_OK)
    return false;
  m_rows.erase(m_rows.begin() + row);
  m_book.Remove(entry);
  return true;
}

int AddressListForm::SaveCollection(const std::string& fileName) {
  int error = 0;
  return m_book.Save(fileName, &error) == 0 ? 0 : (error ? error : EIO);
}

void AddressListForm::ReloadCollection(const std::string& fileName) {
  m_rows.clear();
  RowsChanged();
  m_book.Load(fileName, ClearFirst::Yes);
}

}  // namespace addressing::ui
