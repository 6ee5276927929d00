/*
 * Table-driven tests of text::CaseKey, SimpleCaseFold and CutUtf8TailLength, with each failing row
 * labelled by its name, code point or text.
 */
#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include "text/Utf8.h"

namespace {

using text::CaseKey;
using text::SimpleCaseFold;

// The false rows show what keeps keys apart: foldings into two letters (ß against SS), the dotless
// i, and accents.
TEST(CaseKey, TextsThatDifferOnlyInLetterCaseShareAKey) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ASCII", "Invoice 42", "INVOICE 42", true},
      {"Latin-1 Supplement", "Müller, Çà et là", "MÜLLER, ÇÀ ET LÀ", true},
      {"Latin Extended-A", "Łódź, Œuvre", "ŁÓDŹ, œUVRE", true},
      {"Greek, final sigma too", "ΣΊΣΥΦΟΣ", "σίσυφος", true},
      {"Cyrillic", "Москва", "МОСКВА", true},
      {"Armenian", "Հայաստան", "ՀԱՅԱՍՏԱՆ", true},
      {"Deseret, beyond the first plane", "\U00010400", "\U00010428", true},
      {"capital sharp s", "STRAẞE", "straße", true},
      {"Kelvin sign", "5 \u212A", "5 k", true},
      {"a longer folding: U+023A to U+2C65", "\u023A", "\u2C65", true},
      {"no folding into two letters", "Straße", "STRASSE", false},
      {"dotless i stays apart", "ı", "i", false},
      {"accents still count", "été", "ete", false},
  };
  // Only whether two keys are equal is checked, not what bytes they hold.
  for (const Case& c : cases) EXPECT_EQ(CaseKey(c.a) == CaseKey(c.b), c.same) << c.name;
}

// The expected keys show ASCII letters made upper case while other letters take their folding:
// "x\xC3\x89" gives "X\xC3\xA9". Invalid bytes pass through unchanged and do not swallow the
// letters after them.
TEST(CaseKey, BytesThatAreNoUtf8StayAsTheyAre) {
  struct Case {
    const char* name;
    std::string text;
    std::string key;
  } cases[] = {
      {"Latin-1 letters", "M\xDC" "ller caf\xE9", "M\xDC" "LLER CAF\xE9"},
      {"a stray continuation byte", "\xA9 2024 ü", "\xA9 2024 ü"},
      {"an overlong form", "\xC0\xAF" "a", "\xC0\xAF" "A"},
      {"a surrogate", "\xED\xA0\x80" "b", "\xED\xA0\x80" "B"},
      {"a letter cut off by the end", "\xC3", "\xC3"},
      {"a lead byte before ASCII", "\xC3" "x\xC3\x89", "\xC3" "X\xC3\xA9"},
      {"NUL is kept", std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(CaseKey(c.text), c.key) << c.name;
}

// Rows include letters that fold to themselves (0x00D7, 0x0130) and foldings to a lower code point
// (0xAB70 to 0x13A0), as well as the last code point.
TEST(SimpleCaseFold, OneLetterFoldingsOfTheTable) {
  struct Case {
    char32_t from, to;
  } cases[] = {
      {U'A', U'a'},     {U'a', U'a'},     {0x00B5, 0x03BC}, {0x00DE, 0x00FE}, {0x00D7, 0x00D7},
      {0x0100, 0x0101}, {0x0101, 0x0101}, {0x0130, 0x0130}, {0x0178, 0x00FF}, {0x017F, U's'},
      {0x03C2, 0x03C3}, {0x1E9E, 0x00DF}, {0x13F8, 0x13F0}, {0xAB70, 0x13A0}, {0x1E921, 0x1E943},
      {0x10FFFF, 0x10FFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(SimpleCaseFold(c.from), c.to) << std::hex << unsigned(c.from);
  // A folded letter folds no further, whatever range of the table it comes from.
  for (char32_t c = 0; c < 0x20000; ++c) ASSERT_EQ(SimpleCaseFold(SimpleCaseFold(c)), SimpleCaseFold(c)) << std::hex << unsigned(c);
}

// The result counts the bytes of an incomplete letter at the end: "a\xE2\x82" gives 2, because E2
// starts a three-byte letter with one byte missing. Complete letters and stray continuation bytes
// give 0.
TEST(CutUtf8TailLength, WhatACutLeavesOfALetter) {
  struct Case {
    const char* text;
    std::size_t cut;
  } cases[] = {
      {"abc", 0}, {"", 0}, {"a\xC3", 1}, {"a\xE2\x82", 2}, {"a\xF0\x9F\x98", 3}, {"\xC3\xA9", 0},
      {"\xE2\x82\xAC", 0}, {"a\x80\x80\x80", 0}, {"\xA9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(text::CutUtf8TailLength(c.text), c.cut) << c.text;
}

}  // namespace
