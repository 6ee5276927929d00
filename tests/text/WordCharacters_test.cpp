#include "text/WordCharacters.h"

#include <gtest/gtest.h>

namespace {

TEST(WordCharacters, LettersMarksAndNumbersOfEveryScript) {
  struct Case {
    char32_t character;
    bool word;
  } cases[] = {
      {U'a', true},    {U'Z', true},    {U'7', true},    {U'_', false},   {U' ', false},   {U'-', false},
      {0x00E9, true},  {0x00DF, true},  {0x00AB, false}, {0x00A0, false}, {0x00D7, false}, {0x0301, true},
      {0x03C3, true},  {0x0416, true},  {0x05D0, true},  {0x0628, true},  {0x4E2D, true},  {0x3001, false},
      {0x2014, false}, {0x201C, false}, {0x00B2, true},  {0x1F600, false}, {0x20000, true}, {0x10FFFF, false},
  };
  for (const Case& c : cases) EXPECT_EQ(text::IsWordCharacter(c.character), c.word) << std::hex << unsigned(c.character);
}

TEST(WordCharacters, AroundAPlaceInBytes) {
  const std::string text = "\u201Ccaf\u00E9\u201D \xE9t\xE9 \xA9x";
  struct Case {
    std::size_t at;
    bool before, after;
  } cases[] = {
      {0, false, false},                // the start; a quotation mark
      {3, false, true},                 // after the quotation mark, before "c"
      {6, true, true},                  // between "f" and "é"
      {8, true, false},                 // after "é", before the quotation mark
      {12, false, false},               // after the blank, before an 8-bit byte
      {13, false, true},                // after that byte, before "t"
      {text.size() - 1, false, true},   // after a stray continuation byte, before "x"
      {text.size(), true, false},       // the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::WordCharacterBefore(text, c.at), c.before) << c.at;
    EXPECT_EQ(text::WordCharacterAt(text, c.at), c.after) << c.at;
  }
}

}  // namespace
