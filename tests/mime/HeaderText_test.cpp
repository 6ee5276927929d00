/*
 * Checks that header text decodes into valid UTF-8 from encoded words in Q and B form, from raw
 * Latin-1 or UTF-8 bytes and from folded lines. It also checks that encoding gives pure ASCII that
 * decodes back to the same text, and that address lists encode only the names. Last come the UTF-8
 * cut point and the charset conversions.
 */
#include "mime/HeaderText.h"

#include <gtest/gtest.h>

#include "mime/Charset.h"

namespace mime {
namespace {

TEST(HeaderTextTest, DecodesEncodedWordsAndRawBytes) {
  struct Case {
    const char* name;
    std::string_view raw;
    std::string_view decoded;
  } cases[] = {
      {"plain ascii stays", "Hello there", "Hello there"},
      {"q word", "=?iso-8859-1?q?Gr=FC=DFe?=", "Grüße"},
      {"b word utf-8", "=?UTF-8?B?4oKsIDEwMA==?=", "€ 100"},
      {"adjacent words join", "=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
      {"padded b words in a row", "=?UTF-8?B?w6Q=?= =?UTF-8?B?w7Y=?=", "äö"},
      {"character split between words", "=?UTF-8?Q?=C3?=\n =?UTF-8?Q?=A4?=", "ä"},
      {"words of two charsets", "=?ISO-8859-1?Q?=E4?= =?UTF-8?Q?=C3=B6?=", "äö"},
      {"text between words kept", "=?UTF-8?Q?a?= and =?UTF-8?Q?b?=", "a and b"},
      {"word glued to text", "Re:=?UTF-8?Q?=C3=A4?=", "Re:ä"},
      {"folded value unfolds", "first\n  second", "first second"},
      {"raw latin-1", "K\xE4se", "Käse"},
      {"raw utf-8", "K\xC3\xA4se", "Käse"},
      {"unknown charset keeps text", "=?x-unknown?Q?abc?=", "abc"},
      {"broken word stays literal", "=?UTF-8?B?###", "=?UTF-8?B?###"},
      {"encoded line break becomes a blank", "=?UTF-8?Q?a=0Ab?=", "a b"},
  };
  // Every result must be valid UTF-8, including the raw Latin-1 case and the broken word that is
  // kept literally.
  for (const Case& c : cases) {
    std::string out = DecodeHeaderText(c.raw);
    EXPECT_EQ(out, c.decoded) << c.name;
    EXPECT_TRUE(IsValidUtf8(out)) << c.name;
  }
}

TEST(HeaderTextTest, EncodedTextDecodesBack) {
  // The last sample looks like an encoded word, so the encoder must write it in a form the decoder
  // does not read as one.
  for (std::string_view text : {"plain", "Grüße aus Köln", "€ und ≠ und 😀", "=?looks like a word?="}) {
    std::string encoded = EncodeHeaderText(text);
    for (char c : encoded) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << text;
    EXPECT_EQ(DecodeHeaderText(encoded), text);
  }
  // Plain ASCII needs no encoded word and comes out unchanged.
  EXPECT_EQ(EncodeHeaderText("plain"), "plain");
}

TEST(HeaderTextTest, AddressListsEncodeNamesOnly) {
  std::string encoded = EncodeAddressList("Jörg Müller <joerg@example.org>, plain@example.org");
  EXPECT_NE(encoded.find("<joerg@example.org>"), std::string::npos) << encoded;
  EXPECT_NE(encoded.find("plain@example.org"), std::string::npos) << encoded;
  for (char c : encoded) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << encoded;
  EXPECT_EQ(DecodeHeaderText(encoded), "Jörg Müller <joerg@example.org>, plain@example.org");
}

TEST(CharsetTest, CutsNeverSplitACharacter) {
  // Utf8CutPoint returns the largest byte count up to the limit that ends on a character boundary.
  // For "abc" with limit 5 that is the whole length, 3. With "a\xC3\xA4" and limit 2 it is 1,
  // since byte 2 would split the two-byte ä. With two three-byte euro signs and limit 5 it is 3.
  EXPECT_EQ(Utf8CutPoint("abc", 5), 3u);
  EXPECT_EQ(Utf8CutPoint("a\xC3\xA4", 2), 1u);
  EXPECT_EQ(Utf8CutPoint("a\xC3\xA4", 3), 3u);
  EXPECT_EQ(Utf8CutPoint("\xE2\x82\xAC\xE2\x82\xAC", 5), 3u);
  EXPECT_EQ(ToUtf8("\x80", "windows-1252"), "€");
  EXPECT_EQ(ToUtf8("\xA4", "ISO-8859-15"), "€");
  EXPECT_EQ(ToUtf8("\x82\xA0", "Shift_JIS"), "あ");
}

}  // namespace
}  // namespace mime
