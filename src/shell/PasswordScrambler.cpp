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

std::string ScrambledText(std::string_view password, std::uint8_t mask) {
  std::string stored(1, kMarker);
  // A NUL would end the stored text early; a password never holds one.
  for (const char c : password.substr(0, password.find('\0'))) stored += char(std::uint8_t(c) ^ mask);
  return stored;
}

std::string UnscrambledText(std::string_view stored, std::uint8_t mask) {
  if (stored.empty() || stored[0] != kMarker) return std::string(stored);  // plain text
  std::string password;
  for (const char c : stored.substr(1)) password += char(std::uint8_t(c) ^ mask);
  return password;
}

}  // namespace shell
