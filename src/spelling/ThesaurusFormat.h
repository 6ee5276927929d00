#pragma once
// The synonym file "OSTTHSRS.BIN": 1024-byte blocks. Block 0 holds at byte 128 an index of up to 447
// two-letter keys, key i being the first two letters of block i + 1 (a key starting with NUL ends
// the index). Every later block starts with the first two letters of its first entry, then from
// byte 5 on holds 1630 characters of 5 bits each, packed from the least significant bit upward.
// The text is a run of entries ".HEADWORD,SYNONYM,SYNONYM" in headword order; code 0 ends it early.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

inline constexpr const char* kThesaurusFile = "OSTTHSRS.BIN";
inline constexpr std::size_t kThesaurusBlockSize = 1024;
inline constexpr std::size_t kThesaurusIndexOffset = 128;
inline constexpr std::size_t kThesaurusIndexKeys = 447;
inline constexpr std::size_t kThesaurusPackedOffset = 5;
inline constexpr std::size_t kThesaurusBlockChars = 1630;

// The characters a synonym file can hold: code 1 is "A", 0 ends the text.
inline constexpr std::string_view kThesaurusAlphabet{"\0ABCDEFGHIJKLMNOPQRSTUVWXYZ,-./ ", 32};

// The block's text up to its end code.
std::string UnpackThesaurusBlock(const unsigned char* block);

struct ThesaurusEntry {
  std::string headword;
  std::vector<std::string> synonyms;
};

// Builds the file from entries in any order. Headwords must begin with two letters; words holding
// characters the file cannot carry are left out. When everything does not fit the index, the longest
// synonym lists are shortened until it does.
std::string BuildThesaurus(std::vector<ThesaurusEntry> entries);

// Reads a MyThes data file ("word|count", then count lines "(pos)|synonym|..."). Similar terms
// count as synonyms after the plain ones; other marked items (generic and related terms, antonyms)
// are not synonyms and are dropped.
std::vector<ThesaurusEntry> ReadMythesEntries(std::istream& in);

}  // namespace spelling
