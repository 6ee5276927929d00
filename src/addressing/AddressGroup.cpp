#include "addressing/AddressGroup.h"

#include <algorithm>

#include "addressing/DataFileText.h"

namespace addressing {
namespace {

int CompareOrderNumbers(const AddressGroupEntry& a, const AddressGroupEntry& b) {
  return a.OrderNumber() < b.OrderNumber() ? -1 : (a.OrderNumber() > b.OrderNumber() ? 1 : 0);
}

}  // namespace

AddressGroup::AddressGroup(std::string_view groupLine) : m_members(CompareOrderNumbers) {
  auto first = groupLine.find('\\');
  m_tag = groupLine.substr(0, first);
  if (first == std::string_view::npos) return;
  std::string_view rest = groupLine.substr(first + 1);
  auto second = rest.find('\\');
  m_toLine = rest.substr(0, second);
  // Unlike entry lines, only an upper-case "Y" turns the flag on.
  if (second != std::string_view::npos && second + 1 < rest.size() && rest[second + 1] == 'Y') m_popup = Popup::On;
}

void AddressGroup::SetDescription(std::string_view description) {
  m_description = WithoutCarriageReturns(description);
}

AddressGroupEntry* AddressGroup::InsertMember(std::unique_ptr<AddressGroupEntry> member) {
  return m_members.Add(std::move(member));
}

std::int32_t AddressGroup::NextOrderNumber() const {
  // (count + 1) × 10 lies after the members as read (0, 10, 20, ...), but after removals it can fall
  // below a member added since; never go below the last member's number + 10.
  std::int64_t next = (std::int64_t(m_members.Count()) + 1) * 10;
  if (!m_members.Empty()) next = std::max(next, std::int64_t(m_members.At(m_members.Count() - 1)->OrderNumber()) + 10);
  return std::int32_t(std::min<std::int64_t>(next, INT32_MAX));
}

std::unique_ptr<AddressGroupEntry> AddressGroup::RemoveMember(const AddressGroupEntry* member) {
  return m_members.Remove(member);
}

std::string AddressGroup::GroupLine() const {
  std::string line = "!";
  line += m_tag;
  line += '\\';
  line += m_toLine;
  line += '\\';
  line += PopupLetter(m_popup);
  return line;
}

}  // namespace addressing
