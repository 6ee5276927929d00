#pragma once
// An address group (distribution list): tag, description, to-line and popup flag, and its members in
// the order of their order numbers (equal numbers in the order they were added).
//
// The to-line is the text the header dialog puts into a To/CC/BCC field for the group; the send
// thread finds the group again by it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "addressing/AddressGroupEntry.h"
#include "addressing/PopupFlag.h"
#include "kit/OrderedMap.h"

namespace addressing {

class AddressGroup {
 public:
  // From the text of a stored group line after its "!": "tag\to-line\Y-or-N".
  explicit AddressGroup(std::string_view groupLine);
  AddressGroup(const AddressGroup&) = delete;
  AddressGroup& operator=(const AddressGroup&) = delete;

  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string_view tag) { m_tag = tag; }
  const std::string& ToLine() const { return m_toLine; }
  void SetToLine(std::string_view toLine) { m_toLine = toLine; }
  // LF line ends (CRs are dropped).
  const std::string& Description() const { return m_description; }
  void SetDescription(std::string_view description);
  Popup PopupFlag() const { return m_popup; }
  void SetPopupFlag(Popup popup) { m_popup = popup; }

  bool ExpansionMark() const { return m_expansionMark; }
  void SetExpansionMark(bool on) { m_expansionMark = on; }

  AddressGroupEntry* InsertMember(std::unique_ptr<AddressGroupEntry> member);
  // A member made by the dialog goes after every existing one.
  std::int32_t NextOrderNumber() const;
  // The caller gets the member back; null when it is not in the group.
  std::unique_ptr<AddressGroupEntry> RemoveMember(const AddressGroupEntry* member);
  std::size_t MemberCount() const { return m_members.Count(); }
  AddressGroupEntry* MemberAt(std::size_t index) const { return m_members.At(index); }

  tMap<AddressGroupEntry>::iterator begin() const { return m_members.begin(); }
  tMap<AddressGroupEntry>::iterator end() const { return m_members.end(); }

  // "!tag\to-line\Y-or-N", without a line end.
  std::string GroupLine() const;

 private:
  std::string m_tag;
  std::string m_description;
  std::string m_toLine;
  bool m_expansionMark = false;
  Popup m_popup = Popup::Off;
  tMap<AddressGroupEntry> m_members;
};

}  // namespace addressing
