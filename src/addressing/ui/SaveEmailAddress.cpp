/*
 * Builds an address-book entry from a name and an address and lets the user complete it in the
 * address entry dialog. On OK it inserts the entry into the book and saves the book to the named
 * file.
 */
#include "addressing/ui/SaveEmailAddress.h"

#include <QDialog>
#include <cerrno>
#include <cstring>
#include <memory>

#include "addressing/AddressBook.h"
#include "addressing/ui/AddressForm.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"

namespace addressing::ui {
namespace {

// Backslashes separate the stored line's fields; one inside the name or address would shift them.
std::string WithoutBackslashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

EntrySaved SaveEmailAddress(QWidget* owner, const std::string& fullName, const std::string& address,
                            AddressBook* book, const std::string& fileName) {
  if (!book) book = kit::ObjectRegistry::Instance().GetObject<AddressBook>(kAddressBookObject);
  if (!book) {
    kit::Dialogs().Alarm(kit::WA_WARNING);
    return EntrySaved::No;
  }
  // The entry is owned here until Insert takes it, so a cancelled dialog frees it; the fields are
  // joined by backslashes, with "N" last.
  auto entry = std::make_unique<MailAddress>(WithoutBackslashes(fullName) + "\\" + WithoutBackslashes(address) + "\\N");
  AddressForm form(owner, *entry, nullptr);
  if (form.exec() != QDialog::Accepted) return EntrySaved::No;
  book->Insert(std::move(entry));
  int error = 0;
  // A failed save still leaves the entry in the book but returns No; an error code of 0 is
  // reported as EIO, so the message always names a cause.
  if (book->Save(fileName, &error) != 0) {
    kit::ShowMessage("Address Entry",
                     "The address book could not be written to " + fileName + " (" + std::strerror(error ? error : EIO) +
                         "). The file keeps its previous contents; the new entry is written with the next save.",
                     kit::MessageButtons::Ok, kit::MessageIcon::Error);
    return EntrySaved::No;
  }
  return EntrySaved::Yes;
}

}  // namespace addressing::ui
