#pragma once
// The address groups, in the order they were added (file order after loading, a new group last),
// stored in "ostr.grp".
//
// Like the address book, the groups are read by the send thread while dialogs may change them: every
// operation takes the manager's lock, and a caller that iterates or keeps a group or member pointer
// holds Lock() meanwhile.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "addressing/AddressGroup.h"
#include "addressing/DataFileText.h"
#include "kit/DList.h"

namespace addressing {

inline constexpr const char* kAddressGroupManagerObject = "AddressGroupManager";

class AddressGroupManager {
 public:
  AddressGroupManager() = default;
  AddressGroupManager(const AddressGroupManager&) = delete;
  AddressGroupManager& operator=(const AddressGroupManager&) = delete;

  // 0, or -1 when the file cannot be opened (the groups are still cleared when asked).
  int Load(const std::string& fileName, ClearFirst clear);
  // Backs the file up, then replaces it as a whole. 0, or -1 when it cannot be written.
  // `error`, when given, receives the errno of the step that failed.
  int Save(const std::string& fileName, int* error = nullptr) const;

  // The first group, in group order, whose tag (to-line) equals the text ignoring letter case.
  AddressGroup* FindByTag(std::string_view tag) const;
  AddressGroup* FindByToLine(std::string_view toLine) const;
  void ClearExpansionMarks();

  AddressGroup* Append(std::unique_ptr<AddressGroup> group);
  std::unique_ptr<AddressGroup> Remove(const AddressGroup* group);
  std::size_t Count() const;

  tDList<AddressGroup>::iterator begin() const { return m_groups.begin(); }
  tDList<AddressGroup>::iterator end() const { return m_groups.end(); }

  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

 private:
  mutable std::recursive_mutex m_lock;
  tDList<AddressGroup> m_groups;
};

}  // namespace addressing
