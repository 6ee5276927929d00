/*
 * Tests the text editing helpers by table: tab widths, joining lines into paragraphs, quoting with
 * a prefix, re-wrapping and indenting, and finding the word under a position.
 */
#include "text/EditText.h"

#include <gtest/gtest.h>

namespace {

TEST(EditText, TabReachesTheNextMultipleOfFour) {
  const struct {
    int column, spaces;
  } cases[] = {{0, 4}, {1, 3}, {5, 3}, {6, 2}, {7, 1}, {8, 4}, {-3, 4}};
  for (const auto& c : cases) EXPECT_EQ(text::TabSpaces(c.column), c.spaces) << c.column;
}

TEST(EditText, JoinLines) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"two lines, an empty line, a third", "first\nsecond\n\nthird", "first second\n\nthird"},
      {"CRs dropped, CRLF runs kept as paragraph breaks", "a\r\nb\r\n\r\nc\r\n", "a b\n\nc\n"},
      {"leading blanks of the text and of joined lines go", "   a\n   b", "a b"},
      {"two blanks after a full stop before an indented line", "End.\n  Next", "End.  Next"},
      {"one blank after a full stop before a plain line", "End.\nNext", "End. Next"},
      {"three line ends stay three", "a\n\n\nb", "a\n\n\nb"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::JoinLines(c.in), c.out) << c.name;
}

TEST(EditText, QuoteTextKeepsEmptyLinesBareAndQuotesALastLineWhole) {
  // An empty line gets no prefix, and a last line without a line end still gets its prefix and a
  // newline.
  EXPECT_EQ(text::QuoteText("one\n\ntwo", ">", 74), ">one\n\n>two\n");
  EXPECT_EQ(text::QuoteText("a line\n", "> ", 74), "> a line\n");
  // Re-wrapped to 74 - 1 - 1 = 72 columns before the prefix goes on.
  std::string paragraph;
  for (int i = 0; i < 30; ++i) paragraph += "word ";
  // Thirty copies of "word " make 150 characters, so the result spans several lines; each one must
  // start with the prefix and be at most 74 bytes.
  std::string quoted = text::QuoteText(paragraph, ">", 74);
  std::size_t start = 0;
  while (start < quoted.size()) {
    std::size_t end = quoted.find('\n', start);
    // Every line, the last included, must end with a newline, or the loop would stop here.
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(quoted[start], '>');
    EXPECT_LE(end - start, 74u);
    start = end + 1;
  }
}

TEST(EditText, RewrapAndIndent) {
  // "aaa bbb" is 7 wide and fits in 8, so the existing breaks stay.
  EXPECT_EQ(text::RewrapText("aaa bbb\nccc ddd", 8), "aaa bbb\nccc ddd");
  // With an indent of 2, "  aaa bbb" is 9 wide, and adding " ccc" would make 13, past 10, so "ccc"
  // wraps; the empty line gets no indent.
  EXPECT_EQ(text::IndentText("aaa bbb ccc\n\nddd", 10, 2), "  aaa bbb\n  ccc\n\n  ddd");
  // An indent as wide as the column leaves one column of text; the indent is at most 200.
  const std::string indent(200, ' ');
  // The indent of 500 is cut to 200 blanks, which is past the column of 2, so each word lands on
  // its own line.
  EXPECT_EQ(text::IndentText("a b", 2, 500), indent + "a\n" + indent + "b");
}

TEST(EditText, WordAt) {
  const struct {
    const char* line;
    std::size_t pos;
    const char* word;
  } cases[] = {
      {"see http://x.org/a now", 8, "http://x.org/a"},
      {"see http://x.org/a now", 4, "http://x.org/a"},
      {"see http://x.org/a now", 3, "http://x.org/a"},  // on the blank: the run after it
      {"word", 4, ""},                                    // end of the line
      {"a\tb", 1, "b"},                                   // on a control character
      {"caf\xc3\xa9 bar", 1, "caf"},                      // characters beyond 127 end the run
  };
  for (const auto& c : cases) {
    std::string_view line(c.line);
    // WordAt returns a half-open pair of byte offsets, so the word is the substring from b of
    // length e - b.
    auto [b, e] = text::WordAt(line, c.pos);
    EXPECT_EQ(line.substr(b, e - b), c.word) << c.line << " at " << c.pos;
  }
}

}  // namespace
