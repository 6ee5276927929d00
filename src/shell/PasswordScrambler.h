#pragma once
// Stored passwords are scrambled: the field holds the byte 0x01, then each character combined by
// exclusive-or with a one-byte mask, then NUL. A field that does not begin with 0x01 is plain text.
// This only keeps passwords from being read at a glance; the profile file itself is private (0600).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::uint8_t kPopPasswordMask = 0x15;
inline constexpr std::uint8_t kLoginPasswordMask = 0x0E;
// The marker, the characters and the NUL must fit a 31-byte field.
inline constexpr std::size_t kMaxStoredPassword = 29;

// In place, within a field of `size` bytes. A longer password is cut to kMaxStoredPassword.
void ScramblePassword(char* field, std::size_t size, std::uint8_t mask);
void UnscramblePassword(char* field, std::size_t size, std::uint8_t mask);

inline constexpr std::uint8_t kSmtpPasswordMask = 0x1B;
// The same scrambling for a password kept in a key of its own, of any length.
std::string ScrambledText(std::string_view password, std::uint8_t mask);
std::string UnscrambledText(std::string_view stored, std::uint8_t mask);

}  // namespace shell
