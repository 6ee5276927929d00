/*
 * Tests Reflow, which re-wraps a string in place over a given length at a width in one of two
 * modes, and IsQuotedLine, which decides which lines Reflow passes over. Reflowed runs Reflow over
 * a whole copy, while Lines and Words split the result so that tests can check line widths and
 * confirm that no word was lost or changed. WordLine builds repeatable 70-byte lines from a fixed
 * word list, with the seed choosing the starting word.
 */
#include "text/Reflow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using text::IsQuotedLine;
using text::Reflow;

std::string Reflowed(std::string text, int width, int mode) {
  // The second argument is how many bytes Reflow may work on; passing the full size covers the
  // whole text.
  Reflow(text, text.size(), width, mode);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each '\n', and a final line end does not add an empty entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  // Stream extraction splits on any whitespace, so two texts compare equal whatever their line
  // breaks.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Seventy characters of words of varied lengths, different for each seed.
std::string WordLine(int seed, std::size_t length = 70) {
  static const char* kWords[] = {"alpha", "be", "gamma", "delta", "epsilonic", "zeta", "eta", "theta"};
  std::string line;
  // Words are taken cyclically from index seed on; seed 1 starts "be gamma delta", and the loop
  // ends once the length is reached or passed.
  for (int i = seed; line.size() < length; ++i) {
    if (!line.empty()) line += ' ';
    line += kWords[i % 8];
  }
  // Cutting to length can leave a blank at the end, which is replaced by 'x' so that no line ends
  // in a blank.
  line.resize(length);
  if (line.back() == ' ') line.back() = 'x';
  return line;
}

TEST(Reflow, ParagraphOfThreeLongLinesIsWrappedAtBlanks) {
  const std::string text = WordLine(0) + "\n" + WordLine(3) + "\n" + WordLine(5) + "\n";
  const std::string out = Reflowed(text, 76, 2);
  // Equal sizes mean Reflow only turned line ends into blanks and blanks into line ends, adding
  // and removing nothing.
  ASSERT_EQ(out.size(), text.size());
  EXPECT_EQ(Words(out), Words(text));
  auto lines = Lines(out);
  // Three 70-byte lines plus joining blanks are too long for two lines of 76, so three are needed.
  EXPECT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_LE(line.size(), 76u) << line;
  // The paragraph was joined: its second line starts with words of the first source line.
  EXPECT_NE(lines[1].substr(0, 10), WordLine(3).substr(0, 10));
}

TEST(Reflow, LineBreaksThatStay) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"short line ends a paragraph", "twenty characters ok\n" + WordLine(1) + "\n"},
      {"empty line between", WordLine(0) + "\n\n" + WordLine(1) + "\n"},
      {"hyphen at the end", WordLine(0) + "-\n" + WordLine(1) + "\n"},
      {"equals sign at the end", WordLine(0) + "=\n" + WordLine(1) + "\n"},
      {"next line indented", WordLine(0) + "\n  " + WordLine(1) + "\n"},
      {"next line a tab", WordLine(0) + "\n\t" + WordLine(1, 60) + "\n"},
      {"next line dashed", WordLine(0) + "\n- " + WordLine(1, 60) + "\n"},
      {"next line dotted", WordLine(0) + "\n. " + WordLine(1, 60) + "\n"},
      {"next line quoted", WordLine(0) + "\n> " + WordLine(1) + "\n"},
      {"CR LF line ends", "twenty characters ok\r\n" + WordLine(1) + "\r\n"},
  };
  // In each case some rule keeps every break where it is, so the output must equal the input byte
  // for byte.
  for (const auto& c : cases) EXPECT_EQ(Reflowed(c.text, 76, 2), c.text) << c.name;
}

TEST(Reflow, TildeKeepsTheBreakAndBecomesABlank) {
  const std::string text = WordLine(0) + "~\n" + WordLine(1) + "\n";
  std::string expected = text;
  // Offset 70 is the tilde right after the first 70-byte line; it becomes a blank, and the newline
  // after it stays.
  expected[70] = ' ';
  EXPECT_EQ(Reflowed(text, 76, 2), expected);
}

TEST(Reflow, QuotedLinesArePassedOverHoweverLong) {
  const std::string quoted = "> " + WordLine(0, 150) + "\n> " + WordLine(2, 120) + "\n";
  // Both lines are far past 76 columns, yet quoted lines are left as they are.
  EXPECT_EQ(Reflowed(quoted, 76, 2), quoted);
  // A quoted line between paragraphs stays whole too, and does not pull in the line after it.
  const std::string mixed = "short\n" + quoted + WordLine(3) + "\n";
  EXPECT_EQ(Reflowed(mixed, 76, 2), mixed);
}

TEST(Reflow, WordLongerThanTheWidthStaysWholeOnItsOwnLine) {
  const std::string word(90, 'w');
  const std::string out = Reflowed("abc def " + word + " ghi jkl\n", 76, 2);
  // The 90-byte word cannot be broken, so it takes a line of its own, and the short words around
  // it wrap before and after it.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"abc def", word, "ghi jkl"}));
}

TEST(Reflow, SignatureAndWhatFollowsAreLeftExactlyAsTheyWere) {
  const std::string signature = "-- \n" + WordLine(0, 100) + "\n" + WordLine(1) + "\n" + WordLine(2) + "\n";
  const std::string text = WordLine(3, 100) + "\n\n" + signature;
  const std::string out = Reflowed(text, 76, 2);
  ASSERT_EQ(out.size(), text.size());
  // Everything from the "-- " line to the end must come back unchanged, including the 100-byte
  // line.
  EXPECT_EQ(out.substr(out.size() - signature.size()), signature);
  // The first 100-byte line comes before the signature, so it must have been wrapped.
  EXPECT_NE(out.substr(0, 102), text.substr(0, 102));
}

TEST(Reflow, KeepModeLeavesShortLinesAndRejoinsOnlyItsOwnBreaks) {
  const std::string shortLines = WordLine(0, 60) + "\n" + WordLine(1, 60) + "\n" + WordLine(2, 60) + "\n";
  // In mode 1, lines of 60 under a width of 80 are neither joined nor broken.
  EXPECT_EQ(Reflowed(shortLines, 80, 1), shortLines);
  const std::string longLines = WordLine(0, 70) + "\n" + WordLine(1, 70) + "\n";
  // Mode 2 would join these 70-byte lines, as the first test shows, but mode 1 keeps them.
  EXPECT_EQ(Reflowed(longLines, 76, 1), longLines);

  // A line too long for the width is broken, and its rest flows into the next line.
  const std::string text = WordLine(0, 100) + "\n" + WordLine(4, 70) + "\n";
  const std::string out = Reflowed(text, 80, 1);
  EXPECT_EQ(Words(out), Words(text));
  for (const auto& line : Lines(out)) EXPECT_LE(line.size(), 80u) << line;
  // The 100-byte line is broken, and its tail joins the next 70-byte line, giving three lines of
  // at most 80.
  EXPECT_EQ(Lines(out).size(), 3u);
}

TEST(Reflow, WidthZeroMeansSeventySixAndLengthLimitsTheWork) {
  const std::string text = WordLine(0, 200) + "\n";
  // A width of 0 wraps as if it were 76.
  for (const auto& line : Lines(Reflowed(text, 0, 2))) EXPECT_LE(line.size(), 76u);
  // A negative width counts back from 76, so -16 works like 60.
  EXPECT_EQ(Reflowed(text, -16, 2), Reflowed(text, 60, 2));
  std::string limited = text;
  Reflow(limited, 50, 20, 2);
  // Only 50 bytes are given, but the check starts at offset 60 so that the line begun inside those
  // 50 bytes may finish; all bytes past that must be untouched.
  EXPECT_EQ(limited.substr(60), text.substr(60));
  EXPECT_EQ(Words(limited), Words(text));
}

TEST(Reflow, NoWrappingInsideARunOfBlanksAtTheLineEnd) {
  // Trailing blanks past the width must not turn into an empty line.
  const std::string text = WordLine(0, 76) + "   \nshort\n";
  // The 76-byte line fills the width exactly, and its three trailing blanks must not yield a
  // third, empty line.
  EXPECT_EQ(Lines(Reflowed(text, 76, 2)).size(), 2u);
}

TEST(IsQuotedLine, Table) {
  struct Case {
    std::string line;
    bool quoted;
  };
  const std::vector<Case> cases = {
      {"> quoted", true},
      {"  >> deep", true},
      {"     > sixth character", true},
      {"      > seventh character", false},
      {"| bar", true},
      {"{x} brace", true},
      {"[x] bracket", true},
      {"x] no opener", false},
      {"ab\n> next line", false},
      {"\x10 control", true},
      {"\xb3 drawing", true},
      {std::string(12, '\xc4'), false},
      {std::string(12, '\x16'), false},
      {"plain text", false},
      {"", false},
  };
  // A quote mark counts only within the first six characters, and only the first line of the
  // string is judged; a single control byte or one byte above 127 counts, while a run of twelve
  // identical bytes does not.
  for (const auto& c : cases) EXPECT_EQ(IsQuotedLine(c.line), c.quoted) << c.line;
}

}  // namespace
