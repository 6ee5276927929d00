/*
 * Builds the main word list's bytes from a plain word list. Words are upper-cased, filtered,
 * sorted and deduplicated, then encoded prefix by prefix as 6-bit codes. The start and cumulative
 * count tables are filled in the same pass, and the codes are packed into bytes after the tables.
 */
#include "spelling/WordListFormat.h"

#include <algorithm>
#include <array>

namespace spelling {

namespace {

bool Storable(const std::string& word) {
  if (word.size() < 2 || word.size() > kMaxWordLength) return false;
  if (word[0] < 'A' || word[0] > 'Z' || word[1] < 'A' || word[1] > 'Z') return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '\''; });
}

unsigned Code(char c) { return c == '\'' ? kApostrophe : static_cast<unsigned>(c - 'A'); }

void PutLittleEndian(std::string& out, std::size_t offset, std::uint32_t value) {
  // Least significant byte first, as TableEntry reads them back.
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string BuildMainWordList(const std::vector<std::string>& input) {
  std::vector<std::string> words;
  for (std::string word : input) {
    for (auto& c : word)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (Storable(word)) words.push_back(std::move(word));
  }
  // Byte-order sorting groups each prefix's words in PrefixIndex order, so the loop below walks
  // the list once.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());

  std::vector<unsigned char> codes;
  std::array<std::uint32_t, kPrefixCount> starts{}, counts{};
  std::size_t next = 0;
  std::uint32_t total = 0;
  for (std::size_t prefix = 0; prefix < kPrefixCount; ++prefix) {
    // Starts count 6-bit codes, not bytes.
    starts[prefix] = static_cast<std::uint32_t>(codes.size());
    // Every look-up starts afresh at its prefix, so the first word of a prefix is never compressed.
    std::string_view previous;
    for (; next < words.size() && PrefixIndex(words[next]) == prefix; ++next) {
      const std::string& word = words[next];
      std::size_t shared = 0;
      // Capped at 25 so the length fits a letter code. Example: "CATALOG" then "CATALYST" share 5,
      // giving 28, 5, "YST", 27: six codes instead of nine.
      while (shared < previous.size() && shared < word.size() && shared < 25 && previous[shared] == word[shared])
        ++shared;
      std::size_t from = 0;
      if (shared >= 3) {  // "#" and a letter cost two codes
        codes.push_back(kCompressed);
        codes.push_back(static_cast<unsigned char>(shared));
        from = shared;
      }
      for (std::size_t i = from; i < word.size(); ++i) codes.push_back(static_cast<unsigned char>(Code(word[i])));
      codes.push_back(kEndOfWord);
      previous = word;
      ++total;
    }
    counts[prefix] = total;
  }

  std::string out(kStreamOffset + (codes.size() * 6 + 7) / 8, '\0');
  for (std::size_t i = 0; i < kPrefixCount; ++i) {
    PutLittleEndian(out, i * 4, starts[i]);
    PutLittleEndian(out, kCountTableOffset + i * 4, counts[i]);
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::size_t bit = i * 6;
    // Example: code 2 at bit 6 gives 2 << 4: byte 0 gets its top two bits, 0, and byte 1 gets 32,
    // its low four bits at the top.
    unsigned value = static_cast<unsigned>(codes[i]) << 10 >> (bit % 8);  // placed in a 16-bit window
    out[kStreamOffset + bit / 8] = static_cast<char>(out[kStreamOffset + bit / 8] | (value >> 8));
    if (kStreamOffset + bit / 8 + 1 < out.size())
      out[kStreamOffset + bit / 8 + 1] = static_cast<char>(out[kStreamOffset + bit / 8 + 1] | (value & 0xFF));
  }
  return out;
}

}  // namespace spelling
