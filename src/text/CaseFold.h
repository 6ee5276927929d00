#pragma once
// Letter case of mail text in any script. Searches ignore letter case by comparing case keys: a
// text's key holds a given word whenever the text holds that word in any mixture of capital and
// small letters.
#include <string>
#include <string_view>

namespace text {

// The simple case folding of one character: its one-character folding in Unicode's case folding
// data, else the character itself. Foldings into several characters (the sharp s into "ss") are
// not made, so "Straße" and "STRASSE" stay different.
char32_t SimpleCaseFold(char32_t character);

// The case key of a text. ASCII letters are upper-cased, the form stored search terms have had all
// along; every other character of well-formed UTF-8 becomes its simple case folding (upper-cased
// again when that folding is an ASCII letter, as with the Kelvin sign). Bytes that are no
// well-formed UTF-8 are kept as they are, so text in an 8-bit character set keeps its bytes.
//
// The key of a well-formed UTF-8 word occurs in the key of every text that holds the word: both
// split into the same characters there, since a well-formed word never begins with a
// continuation byte.
std::string CaseKey(std::string_view text);

// ASCII letters upper-cased, every other byte kept: the key of a text in an unknown 8-bit
// character set.
std::string AsciiCaseKey(std::string_view text);

// The key a search term and the texts it is looked for in are compared by.
enum class CaseKeyKind {
  EveryScript,  // CaseKey, for a term of well-formed UTF-8
  AsciiOnly,    // AsciiCaseKey, for a term in some 8-bit character set: its other bytes must match
                // as they are, which a text's UTF-8 case key might have changed
};

CaseKeyKind CaseKeyKindOf(std::string_view term);
std::string CaseKey(std::string_view text, CaseKeyKind kind);

}  // namespace text
