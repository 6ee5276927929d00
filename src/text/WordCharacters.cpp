/*
 * Tells word characters by testing ASCII letters and digits directly and binary-searching the
 * sorted range table for all others. The two position tests apply this to the well-formed UTF-8
 * character on either side of a byte offset.
 */
#include "text/WordCharacters.h"

#include <algorithm>

#include "text/Utf8.h"
#include "text/WordCharacterTable.h"

namespace text {

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const WordCharacterRange* end = kWordCharacterRanges + kWordCharacterRangeCount;
  const WordCharacterRange* range = std::upper_bound(
      kWordCharacterRanges, end, c, [](char32_t v, const WordCharacterRange& r) { return v < r.first; });
  // upper_bound finds the first range starting after c, so only the range before it can hold c.
  return range != kWordCharacterRanges && c <= (range - 1)->last;
}

bool WordCharacterBefore(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return false;
  // Back over continuation bytes to the lead byte of the character that ends at `at`.
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  Utf8Sequence sequence = DecodeUtf8(text, start);
  return sequence.length == at - start && IsWordCharacter(sequence.character);
}

bool WordCharacterAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  Utf8Sequence sequence = DecodeUtf8(text, at);
  return sequence.length != 0 && IsWordCharacter(sequence.character);
}

}  // namespace text
