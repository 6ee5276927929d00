#pragma once
// Bytes as lower-case hexadecimal, as Python's bytes.hex() writes them, so that a test can compare
// bytes a Python reader printed with the bytes it sent.
#include <string>
#include <string_view>

namespace testing_support {

inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

}  // namespace testing_support
