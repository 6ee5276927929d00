#pragma once
// The address book: entries ordered by full name (letter case ignored; equal names in the order they
// were added), kept in memory from start-up on and stored in "ostr.adr".
//
// The send thread resolves recipients while the window thread's dialogs may edit the book, so every
// operation takes the book's lock. A caller that iterates, or keeps a pointer from FindByAlias or
// Insert, holds Lock() for as long as it does so.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "addressing/DataFileText.h"
#include "addressing/MailAddress.h"
#include "kit/OrderedMap.h"

namespace addressing {

// Name under which the book is registered with the application's object registry.
inline constexpr const char* kAddressBookObject = "AddressBook";

class AddressBook {
 public:
  AddressBook();
  AddressBook(const AddressBook&) = delete;
  AddressBook& operator=(const AddressBook&) = delete;

  // 0, or -1 when the file cannot be opened (the book is still cleared when asked).
  int Load(const std::string& fileName, ClearFirst clear);
  // Backs the file up, then replaces it as a whole. 0, or -1 when it cannot be written (the old file
  // then stays as it was).
  // `error`, when given, receives the errno of the step that failed.
  int Save(const std::string& fileName, int* error = nullptr) const;

  // The first entry in book order whose alias equals the text, ignoring letter case.
  MailAddress* FindByAlias(std::string_view alias) const;
  void ClearExpansionMarks();

  MailAddress* Insert(std::unique_ptr<MailAddress> entry);
  // Hands the entry back to the caller; null when it is not in the book.
  std::unique_ptr<MailAddress> Remove(const MailAddress* entry);
  // Call after changing the full name of an entry that is in the book.
  void Reposition(const MailAddress* entry);
  std::size_t Count() const;
  MailAddress* At(std::size_t index) const;

  tMap<MailAddress>::iterator begin() const { return m_entries.begin(); }
  tMap<MailAddress>::iterator end() const { return m_entries.end(); }

  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

 private:
  mutable std::recursive_mutex m_lock;
  tMap<MailAddress> m_entries;
};

}  // namespace addressing
