#pragma once
// Where the words of mail text begin and end, in any script.
#include <cstddef>
#include <string_view>

namespace text {

// A letter, a mark or a number of any script.
bool IsWordCharacter(char32_t character);

// Whether the character that ends right before byte `at` of `text`, or the one that starts at it,
// is a word character; false at the ends of the text. Bytes that are no well-formed UTF-8 are no
// word characters: the letters of an 8-bit character set cannot be told from its other signs.
bool WordCharacterBefore(std::string_view text, std::size_t at);
bool WordCharacterAt(std::string_view text, std::size_t at);

}  // namespace text
