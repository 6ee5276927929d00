#pragma once
// "Save Email ~Address": the name and address of a sender text such as
// "Ann Smith <ann@example.org>" or "ann@example.org (Ann Smith)".
#include <string>
#include <string_view>

namespace compose {

struct NameAndAddress {
  std::string name;
  std::string address;
};

// Split at the first blank, further blanks skipped: a "(" next gives the address before the blank
// and the name inside the parentheses; a "<" next gives the name before the blanks and the address
// inside the angle brackets. Anything else, or a text without a blank, is all address. A bracket
// that is never closed runs to the end of the text.
NameAndAddress SplitSenderText(std::string_view text);


}  // namespace compose
