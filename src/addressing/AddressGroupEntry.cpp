/*
 * Converts a group member between its stored "+text" or "-text" line and its fields.
 */
#include "addressing/AddressGroupEntry.h"

namespace addressing {

AddressGroupEntry::AddressGroupEntry(std::int32_t orderNumber, MemberState state, std::string_view text)
    : m_orderNumber(orderNumber), m_state(state), m_text(text) {}

AddressGroupEntry AddressGroupEntry::FromLine(std::string_view line, std::int32_t orderNumber) {
  if (line.empty()) return AddressGroupEntry(orderNumber, MemberState::Enabled, "");
  // Any first character other than "+" gives a disabled member, and that character is dropped:
  // "*x" becomes the disabled text "x".
  return AddressGroupEntry(orderNumber, line.front() == '+' ? MemberState::Enabled : MemberState::Disabled,
                           line.substr(1));
}

std::string AddressGroupEntry::MemberLine() const {
  std::string line(1, Enabled() ? '+' : '-');
  line += m_text;
  return line;
}

}  // namespace addressing
