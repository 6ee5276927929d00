#pragma once
// "Save Email ~Address" of the message window: a new address-book entry from a message's sender (or,
// for a message being written, its addressee), completed by the user in the address entry dialog
// and, on OK, inserted into the book and written to its file at once.
#include <string>

#include "store/StoreLayout.h"

class QWidget;

namespace addressing {
class AddressBook;
}

namespace addressing::ui {

enum class EntrySaved { No, Yes };

// The book is the registered "AddressBook" when none is given; without one the alarm sounds. A
// failed write is shown (the entry stays in the book, to be written with the next save).
EntrySaved SaveEmailAddress(QWidget* owner, const std::string& fullName, const std::string& address,
                            AddressBook* book = nullptr,
                            const std::string& fileName = std::string(store::kAddressBookFile));

}  // namespace addressing::ui
