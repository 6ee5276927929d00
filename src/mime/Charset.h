#pragma once
// Text from mail in any character set, turned into UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace mime {

// Converts `bytes` from `charset` (a MIME charset name, any letter case) to UTF-8. Bytes that do not
// belong to the charset become U+FFFD. An empty or unknown charset reads the bytes as UTF-8 when
// they are valid UTF-8, else as ISO-8859-1. The result is valid UTF-8 and holds no NUL.
std::string ToUtf8(std::string_view bytes, std::string_view charset);

// Every byte is 7-bit ASCII.
bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
// ISO-8859-1 to UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8 sequence.
std::size_t Utf8CutPoint(std::string_view text, std::size_t limit);

}  // namespace mime
