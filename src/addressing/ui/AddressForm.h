#pragma once
// "Address Entry": one address-book entry's alias, full name, e-mail address, popup flag and notes.
// The entry changes only when the dialog is closed with OK.
#include "kit/ui/BaseForm.h"

class QCheckBox;
class QLineEdit;

namespace addressing {
class AddressBook;
class MailAddress;
}

namespace addressing::ui {

class LimitedTextEdit;

class AddressForm final : public kit::ui::BaseForm {
 public:
  // `book` is the book the entry is in, or null for an entry not yet inserted: the entry is then
  // changed under the book's lock and moved to its new place when its name changes.
  AddressForm(QWidget* owner, MailAddress& entry, AddressBook* book);

  // Whether OK changed any field.
  bool Modified() const { return m_modified; }
  void accept() override;

 private:
  MailAddress& m_entry;
  AddressBook* m_book;
  QLineEdit* m_alias = nullptr;
  QLineEdit* m_fullName = nullptr;
  QLineEdit* m_address = nullptr;
  QCheckBox* m_popup = nullptr;
  LimitedTextEdit* m_notes = nullptr;
  bool m_modified = false;
};

}  // namespace addressing::ui
