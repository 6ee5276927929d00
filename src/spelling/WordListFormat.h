#pragma once
// The main word list "OSTDICT.BIN": a start table and a cumulative count table with one 32-bit
// little-endian entry per two-letter prefix (AA, AB, ... ZZ), then a stream of 6-bit character codes
// packed most significant bit first. Words are upper case, ascending, each ended by kEndOfWord; a
// word that begins with kCompressed and a letter shares that letter's alphabet position (A = 0)
// leading characters with the word before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

inline constexpr const char* kMainWordListFile = "OSTDICT.BIN";
inline constexpr const char* kUserWordListFile = "OSTUSER.BIN";

inline constexpr std::size_t kPrefixCount = 26 * 26;
inline constexpr std::size_t kCountTableOffset = kPrefixCount * 4;
inline constexpr std::size_t kStreamOffset = 2 * kPrefixCount * 4;

inline constexpr unsigned kEndOfWord = 27;
inline constexpr unsigned kCompressed = 28;
inline constexpr unsigned kApostrophe = 29;

// The longest word a look-up ever compares.
inline constexpr std::size_t kMaxWordLength = 30;

// Index of a word's two-letter prefix in the tables; the word must begin with two letters A-Z.
inline std::size_t PrefixIndex(std::string_view word) {
  return static_cast<std::size_t>(word[0] - 'A') * 26 + static_cast<std::size_t>(word[1] - 'A');
}

// Builds the file's bytes from any word list: words are upper-cased; those that are not made of
// letters and apostrophes, that do not begin with two letters, or that are longer than a look-up
// can match are left out; duplicates are dropped.
std::string BuildMainWordList(const std::vector<std::string>& words);

}  // namespace spelling
