#pragma once
// Letter case of the ASCII names MIME and HTML use (field names, tags, types), whatever the bytes
// around them.
#include <string>
#include <string_view>

namespace mime {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace mime
