#pragma once
// A sound-alike code for words (after Soundex): a letter, then digits for the consonant groups.
#include <cstddef>
#include <string>
#include <string_view>

namespace addressing {

// The code of the word that starts `text` (it ends at the first blank or line end). With a length,
// the code stops at that many characters, and a shorter one is padded with "0" to it.
std::string PhoneticCode(std::string_view text, std::size_t length = 0);

// The first character of the word's code, without computing the rest.
char PhoneticFirst(std::string_view text);

}  // namespace addressing
