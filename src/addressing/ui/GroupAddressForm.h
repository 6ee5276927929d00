#pragma once
// "Edit Group Address Entry": one member's text and enabled flag, with what the text resolves to.
// The text can be typed, or taken from the address book (aliases), the groups (tags) or a list file
// ("$" and its path).
#include "kit/ui/BaseForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace addressing {
class AddressBook;
class AddressGroupEntry;
class AddressGroupManager;
}

namespace addressing::ui {

// The member text's limit.
inline constexpr int kMaxMemberText = 80;

class GroupAddressForm final : public kit::ui::BaseForm {
 public:
  // The book and the groups may be null. The member is changed under the groups' lock on OK.
  GroupAddressForm(QWidget* owner, AddressGroupEntry& member, const AddressBook* book, AddressGroupManager* groups);

  void accept() override;
  QString ResolvesTo() const;

  void SelectFromAddressBook();
  void SelectFromGroups();
  void FindAddressFile();

 private:
  void Resolve();
  void TakeChoice(const QString& text, const char* what);

  AddressGroupEntry& m_member;
  const AddressBook* m_book;
  AddressGroupManager* m_groups;
  QLineEdit* m_address = nullptr;
  QCheckBox* m_enabled = nullptr;
  QLabel* m_resolution = nullptr;
};

}  // namespace addressing::ui
