#include "shell/PasswordScrambler.h"

#include <cstring>

namespace shell {

namespace {
constexpr char kMarker = 0x01;
}

void ScramblePassword(char* field, std::size_t size, std::uint8_t mask) {
  if (size < 2) return;
  std::size_t length = ::strnlen(field, size);
  std::size_t limit = size - 2 < kMaxStoredPassword ? size - 2 : kMaxStoredPassword;
  if (length > limit) length = limit;
  // Shift right by one to make room for the marker, working from the end.
  for (std::size_t i = length; i > 0; --i) field[i] = char(std::uint8_t(field[i - 1]) ^ mask);
  field[0] = kMarker;
  std::memset(field + length + 1, 0, size - length - 1);
}

void UnscramblePassword(char* field, std::size_t size, std::uint8_t mask) {
  if (size == 0 || field[0] != kMarker) return;  // plain text
  std::size_t i = 1;
  for (; i < size && field[i] != '\0'; ++i) field[i - 1] = char(std::uint8_t(field[i]) ^ mask);
  std::memset(field + i - 1, 0, size - (i - 1));
}

}  // namespace shell
