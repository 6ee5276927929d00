#pragma once
// One member of an address group: its place in the group (order number), whether it is used, and
// the member text — one recipient token of recipient resolution, or several separated by commas.
#include <cstdint>
#include <string>
#include <string_view>

namespace addressing {

enum class MemberState { Enabled, Disabled };

class AddressGroupEntry {
 public:
  AddressGroupEntry(std::int32_t orderNumber, MemberState state, std::string_view text);
  // From a stored member line: "+" (enabled) or "-" (disabled) and the text. An empty line gives an
  // enabled member with an empty text, as the member dialog creates it.
  static AddressGroupEntry FromLine(std::string_view line, std::int32_t orderNumber);

  std::int32_t OrderNumber() const { return m_orderNumber; }
  bool Enabled() const { return m_state == MemberState::Enabled; }
  void SetState(MemberState state) { m_state = state; }
  const std::string& Text() const { return m_text; }
  void SetText(std::string_view text) { m_text = text; }

  // "+text" or "-text", without a line end.
  std::string MemberLine() const;

 private:
  std::int32_t m_orderNumber;
  MemberState m_state;
  std::string m_text;
};

}  // namespace addressing
