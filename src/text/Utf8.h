#pragma once
// Telling UTF-8 text from 8-bit text. Mail is bytes in any character set; where text must become
// UTF-8 (a printed page, a spooler's text filter), valid UTF-8 is kept and anything else is taken
// as ISO-8859-1, as everywhere else in the program.
#include <string>
#include <string_view>

namespace text {

// One well-formed sequence at the start of some bytes: its character and how many bytes it takes.
// A length of 0 means the bytes there are no well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a sequence cut off by the end).
struct Utf8Sequence {
  char32_t character = 0;
  std::size_t length = 0;
};

// The sequence that starts at `bytes[at]`, which must be a byte of `bytes`.
Utf8Sequence DecodeUtf8(std::string_view bytes, std::size_t at);

// Appends the UTF-8 form of `character`; one beyond Unicode or a surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

// How many bytes at the end of `bytes` are the start of a sequence that the end cuts off: what a
// cut at a fixed byte count leaves of a character. 0 when the text ends on a whole character or on
// bytes that are no UTF-8 at all.
std::size_t CutUtf8TailLength(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` when it is valid UTF-8, else its ISO-8859-1 characters encoded as UTF-8.
std::string AsUtf8(std::string_view bytes);

}  // namespace text
