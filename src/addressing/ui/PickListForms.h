#pragma once
// The pick lists: "Address Book Pick List" (the header dialog's "?" buttons and the member dialog)
// and the group pick list of the member dialog. Several rows may be chosen; the results list the
// chosen rows in list order, separated by commas.
#include <string>
#include <vector>

#include "kit/ui/BaseForm.h"

namespace kit::ui {
class wCellBox;
}
namespace addressing {
class AddressBook;
class AddressGroupManager;
}

namespace addressing::ui {

class PickListForm : public kit::ui::BaseForm {
 public:
  ~PickListForm() override;

  // The cell-box row texts, and for each row what it contributes to each result.
  struct Rows {
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> results;
  };
  kit::ui::wCellBox* List() const { return m_list; }

 protected:
  PickListForm(QWidget* owner, std::string placementName, const char* title, const char* columns, Rows rows);
  // The chosen rows' values of result `which`, in list order, joined with ",".
  std::string Joined(std::size_t which) const;

 private:
  kit::ui::wCellBox* m_list = nullptr;
  Rows m_rows;
};

class PickAddressForm final : public PickListForm {
 public:
  PickAddressForm(QWidget* owner, const AddressBook& book);
  // The chosen entries' e-mail address texts, and their aliases.
  std::string Addresses() const { return Joined(0); }
  std::string Aliases() const { return Joined(1); }
};

class PickGroupForm final : public PickListForm {
 public:
  PickGroupForm(QWidget* owner, const AddressGroupManager& groups);
  // The chosen groups' tags.
  std::string Tags() const { return Joined(0); }
};

}  // namespace addressing::ui
