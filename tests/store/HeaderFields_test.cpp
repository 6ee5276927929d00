/*
 * Checks how header fields are found and flattened. FindHeaderField scans a raw header up to its
 * first empty line and returns the offset where the named field begins, or -1. It also fills the
 * caller's string with the field unfolded into one line, within a capacity. SingleLineValue
 * flattens a lone value the same way. GetHeaderValue, GetFieldAnywhere and ChooseReplyAddress work
 * on a MailMessage and report through their return code where the value was found.
 */
#include <gtest/gtest.h>

#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace {

using store::FindHeaderField;
using store::MailMessage;

TEST(FindHeaderField, MatchesFirstLetterExactlyAndTheRestInAnyCase) {
  const std::string header = "From: a@b\nSUBJECT: Loud\nsubject: quiet\nTo: x\n";
  std::string line;
  // "From: a@b\n" is 10 bytes, so the upper-case field starts at offset 10. The scan stops at the
  // first match, so the later lower-case "subject:" line is never reached.
  EXPECT_EQ(FindHeaderField(header, "Subject:", line), 10);
  EXPECT_EQ(line, "SUBJECT: Loud");

  // A lower-case first letter is no match for "Subject".
  const std::string lower = "subject: quiet\n";
  // A miss returns -1 and also empties the output line, so no earlier match is left behind in it.
  EXPECT_EQ(FindHeaderField(lower, "Subject:", line), -1);
  EXPECT_EQ(line, "");
  // The name must match over its whole length, ":" included.
  EXPECT_EQ(FindHeaderField("Tox: 1\nTo: 2\n", "To:", line), 7);
  EXPECT_EQ(line, "To: 2");
}

TEST(FindHeaderField, JoinsContinuationLinesAndDropsCr) {
  const std::string header = "To: first@a,\r\n  second@b,\n\t\tthird@c\nSubject: s\n";
  std::string line;
  ASSERT_EQ(FindHeaderField(header, "To:", line), 0);
  // Each line break and the blanks that open the continuation become one blank, and the CR before
  // the LF is dropped.
  EXPECT_EQ(line, "To: first@a, second@b, third@c");
}

// A field line never carries a line break or a NUL of the sender's, while legitimate folding still
// unfolds.
TEST(FindHeaderField, KeepsNulCrAndLfOutOfTheLine) {
  using namespace std::string_literals;
  // Every header starts with the Subject field, so each case expects offset 0 and differs only in
  // the unfolded text.
  struct Case {
    const char* name;
    std::string header;
    std::string line;
  } cases[] = {
      {"NulDropped", "Subject: a\0b\0\n"s, "Subject: ab"},
      {"BareCrIsABlank", "Subject: hi\rBcc: evil@x\r\n", "Subject: hi Bcc: evil@x"},
      {"CrBeforeTheLineFeedGoes", "Subject: hi\r\n", "Subject: hi"},
      {"CrCrLf", "Subject: hi\r\r\n", "Subject: hi "},
      {"FoldedWithCrLf", "Subject: one\r\n\ttwo\r\n three\r\nTo: x\r\n", "Subject: one two three"},
      {"FoldedLineWithNulAndBareCr", "Subject: one\n \0two\rthree\n"s, "Subject: one two three"},
      {"NextLineIsAFieldOfItsOwn", "Subject: hi\nBcc: evil@x\n", "Subject: hi"},
  };
  // The case name is streamed into each failure message, so a failing row can be told apart in the
  // loop.
  for (const auto& c : cases) {
    std::string line;
    EXPECT_EQ(FindHeaderField(c.header, "Subject:", line), 0) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

// Breaks with their surrounding blanks shrink to one blank, breaks at either end vanish, and NUL
// bytes are removed. A value of only NUL and CR LF ends up empty.
TEST(SingleLineValue, FoldsLineBreaksToOneBlankAndDropsNul) {
  using namespace std::string_literals;
  struct Case {
    std::string value, line;
  } cases[] = {
      {"plain value", "plain value"},
      {"a\r\nBcc: evil@x", "a Bcc: evil@x"},
      {"a\nb\rc", "a b c"},
      {"a \r\n\t b", "a b"},             // the break and the continuation's blanks are one blank
      {"\r\nlead and trail\n", "lead and trail"},
      {"n\0u\0l"s, "nul"},
      {"\0\r\n"s, ""},
  };
  // The value is streamed for failure output; a value holding NUL bytes prints raw.
  for (const auto& c : cases) EXPECT_EQ(store::SingleLineValue(c.value), c.line) << c.value;
}

TEST(FindHeaderField, StopsAtTheFirstEmptyLine) {
  std::string line;
  // The header ends at its first empty line, with either LF or CR LF, so a Cc field after it is
  // not found.
  EXPECT_EQ(FindHeaderField("From: a\n\nCc: b\n", "Cc:", line), -1);
  EXPECT_EQ(FindHeaderField("From: a\r\n\r\nCc: b\n", "Cc:", line), -1);
  EXPECT_EQ(FindHeaderField("", "Cc:", line), -1);
  // A last field with no line end is still found, with all its text up to the end of the header.
  EXPECT_EQ(FindHeaderField("Cc: no line end", "Cc:", line), 0);
  EXPECT_EQ(line, "Cc: no line end");
}

TEST(FindHeaderField, CutsAtTheCapacity) {
  // "Subject: " plus 700 characters, then a continuation line, is more than the default capacity
  // can hold.
  std::string header = "Subject: " + std::string(700, 'x') + "\n more\n";
  std::string line;
  ASSERT_EQ(FindHeaderField(header, "Subject:", line), 0);
  // The line is cut to exactly kFieldCapacity bytes, so the continuation "more" is never appended.
  EXPECT_EQ(line.size(), store::kFieldCapacity);
  // The fourth argument sets the capacity. At 8 bytes only "To: abcd" fits, and the folded "ghi"
  // is dropped.
  ASSERT_EQ(FindHeaderField("To: abcdef\n ghi\n", "To:", line, 8), 0);
  EXPECT_EQ(line, "To: abcd");
}

TEST(GetHeaderValue, GivesTheValueAndWhereTheFieldBegins) {
  MailMessage message("From: a@b\nSubject:    Hello there\n", "");
  std::string value;
  // The name is given without its colon. A hit returns 1 and yields the value with the blanks
  // after the colon removed. lastFieldPos records offset 10, where the field line begins.
  EXPECT_EQ(store::GetHeaderValue(message, "Subject", value), 1);
  EXPECT_EQ(value, "Hello there");
  EXPECT_EQ(message.lastFieldPos, 10);
  // A miss returns 0, empties the value and resets lastFieldPos to -1.
  EXPECT_EQ(store::GetHeaderValue(message, "Cc", value), 0);
  EXPECT_EQ(value, "");
  EXPECT_EQ(message.lastFieldPos, -1);
}

TEST(GetFieldAnywhere, LooksInTheBodyWhenTheHeaderLacksTheField) {
  // A Cc line after the first empty line belongs to the body.
  MailMessage message = MailMessage::FromText("From: a\nTo: b\n\nCc: c@d\n\nText\n");
  std::string value;
  // The return code says where the field was found: 1 in the header, 2 in the body, 0 nowhere.
  EXPECT_EQ(store::GetFieldAnywhere(message, "From", value), 1);
  EXPECT_EQ(store::GetFieldAnywhere(message, "Cc", value), 2);
  EXPECT_EQ(value, "c@d");
  EXPECT_EQ(store::GetFieldAnywhere(message, "Bcc", value), 0);
}

// Each case shows a result code and the address chosen. 1: From and Reply-to agree ignoring case,
// and From's spelling is kept; or only one of them is present. 2: they differ, and Reply-to wins.
// 3: a single field is found only in the body. 4: both are in the body, and Reply-to wins. 0:
// none, and the address becomes empty.
TEST(ChooseReplyAddress, ResultsForEachCombination) {
  struct Case {
    const char* name;
    const char* text;
    int result;
    const char* address;
  } cases[] = {
      {"equal", "From: Ann@x\nReply-to: ann@X\n\nbody\n", 1, "Ann@x"},
      {"different", "From: ann@x\nReply-to: list@y\n\nbody\n", 2, "list@y"},
      {"only reply-to", "Reply-to: list@y\nSubject: s\n\nbody\n", 1, "list@y"},
      {"only from", "From: ann@x\n\nbody\n", 1, "ann@x"},
      {"one in body", "Subject: s\n\nFrom: bob@z\n", 3, "bob@z"},
      {"two in body", "Subject: s\n\nFrom: bob@z\nReply-to: l@q\n", 4, "l@q"},
      {"none", "Subject: s\n\nhello\n", 0, ""},
  };
  for (const Case& c : cases) {
    MailMessage message = MailMessage::FromText(c.text);
    // The address is prefilled with "stale". Every case, including the one that expects "", then
    // shows the output being replaced.
    std::string address = "stale";
    EXPECT_EQ(store::ChooseReplyAddress(message, address), c.result) << c.name;
    EXPECT_EQ(address, c.address) << c.name;
  }
}

}  // namespace
