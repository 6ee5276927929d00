#pragma once
// Telling UTF-8 text from 8-bit text. Mail is bytes in any character set; where text must become
// UTF-8 (a printed page, a spooler's text filter), valid UTF-8 is kept and anything else is taken
// as ISO-8859-1, as everywhere else in the program.
#include <string>
#include <string_view>

namespace text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` when it is valid UTF-8, else its ISO-8859-1 characters encoded as UTF-8.
std::string AsUtf8(std::string_view bytes);

}  // namespace text
