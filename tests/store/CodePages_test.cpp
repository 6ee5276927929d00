#include <gtest/gtest.h>

#include <set>

#include "store/CodePages.h"

namespace {

using store::ConvertCodePage;

std::string AllHighBytes() {
  std::string text;
  for (int b = 128; b < 256; ++b) text.push_back(static_cast<char>(b));
  return text;
}

unsigned char Converted(int byte, int from, int to) {
  std::string text(1, static_cast<char>(byte));
  ConvertCodePage(text, from, to);
  return static_cast<unsigned char>(text[0]);
}

TEST(ConvertCodePage, FromLatin1To437LeavesTheListedBytesWithoutCounterpart) {
  std::string text = AllHighBytes();
  int blanks = ConvertCodePage(text, 819, 437);
  std::set<int> missing;
  for (int b = 160; b < 256; ++b)
    if (text[b - 128] == ' ') missing.insert(b);
  // 437 has the inverted question mark (168) but no registered sign.
  std::set<int> expected = {164, 166, 168, 169, 173, 174, 175, 179, 180, 183, 184, 185, 188, 190, 192, 193, 194,
                            195, 200, 202, 203, 204, 205, 206, 207, 208, 210, 211, 212, 213, 215, 216, 217, 218,
                            219, 221, 222, 227, 240, 245, 248, 253, 254};
  EXPECT_EQ(missing, expected);
  EXPECT_EQ(blanks, 43);  // the control range becomes blanks without being counted
  for (int b = 128; b < 160; ++b) EXPECT_EQ(text[b - 128], ' ') << b;
  EXPECT_EQ(Converted(191, 819, 437), 168);
}

TEST(ConvertCodePage, ParticularEntries) {
  const int pages[] = {437, 850, 860, 863, 865};
  for (int page : pages) {
    // Pilcrow and section sign go to bytes 20 and 21 everywhere, also where 850 has its own.
    EXPECT_EQ(Converted(182, 819, page), 20) << page;
    EXPECT_EQ(Converted(167, 819, page), 21) << page;
    // Macron and middle dot have no counterpart anywhere.
    std::string text = "\xAF\xB7";
    EXPECT_EQ(ConvertCodePage(text, 819, page), 2) << page;
    EXPECT_EQ(text, "  ") << page;
  }
  EXPECT_EQ(Converted(244, 850, 437), 20);
  EXPECT_EQ(Converted(245, 850, 819), 21);
  // The one-quarter sign is a counted blank in the IBM pages other than 850.
  for (int page : {437, 860, 863, 865}) {
    std::string quarter = "\xBC";
    EXPECT_EQ(ConvertCodePage(quarter, 819, page), 1) << page;
  }
  EXPECT_EQ(Converted(188, 819, 850), 172);
  // Ordinary letters travel between all pages.
  EXPECT_EQ(Converted(0xE9, 819, 437), 0x82);   // e acute
  EXPECT_EQ(Converted(0x82, 437, 850), 0x82);
  EXPECT_EQ(Converted(0x9B, 865, 819), 0xF8);   // o slash
  EXPECT_EQ(Converted(0xC7, 819, 863), 0x80);   // C cedilla
}

TEST(ConvertCodePage, UnknownPagesAndPlainText) {
  std::string text = "plain \xE9";
  EXPECT_EQ(ConvertCodePage(text, 1252, 437), -1);
  EXPECT_EQ(ConvertCodePage(text, 819, 1252), -2);
  EXPECT_EQ(text, "plain \xE9");
  // The same page is no conversion: the control range and the pilcrow stay.
  std::string same = "\x85\xB6";
  EXPECT_EQ(ConvertCodePage(same, 819, 819), 0);
  EXPECT_EQ(same, "\x85\xB6");
  // Conversion stops at a NUL.
  std::string withNul("\xE9\0\xE9", 3);
  ConvertCodePage(withNul, 819, 437);
  EXPECT_EQ(withNul, std::string("\x82\0\xE9", 3));
  std::string ascii = "Hello, world!";
  EXPECT_EQ(ConvertCodePage(ascii, 850, 865), 0);
  EXPECT_EQ(ascii, "Hello, world!");
}

}  // namespace
