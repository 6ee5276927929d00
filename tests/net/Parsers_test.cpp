/*
 * Unit tests for the line-level parsers of the mail and news clients. DotTerminator finds the line
 * holding only a point that ends a multi-line response, whether the text arrives whole, in two
 * pieces or a byte at a time, and it must agree with FindMultiLineEnd. Further tests cover cutting
 * that line and undoing dot-stuffing, POP3 status, text and announced size, reply codes and
 * continuation lines, and SMTP addresses.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "net/DotTerminator.h"
#include "net/Pop3Response.h"
#include "net/ReplyCode.h"
#include "net/SmtpAddress.h"

namespace {

// Each case's text is a response after its status line; end is where the response stops (its
// terminating line included), or npos.
struct EndCase {
  const char* name;
  std::string text;
  // An offset just past the terminating line's line end. For "line\r\n.\r\n" that is 6 + 3 = 9.
  std::size_t end;
};
constexpr std::size_t kNoEnd = net::DotTerminator::kNoEnd;

// A lone point ends the response only where it fills a whole line ended by LF or CRLF. The text
// starts at a line start, so ".\r\n" alone ends at 3. A point bounded by tabs or bare CRs, a point
// with text after it on the line, and a trailing ".\r" with no LF yet all give no end.
const EndCase kEndCases[] = {
    {"CrLfPointCrLf", "line\r\n.\r\n", 9},
    {"BareLineFeeds", "line\n.\n", 7},
    {"MixedLineEnds", "line\n.\r\n", 8},
    {"EmptyResponse", ".\r\n", 3},
    {"EmptyResponseBareFeed", ".\n", 2},
    {"NextReplyFollows", "a\r\n.\r\n+OK next\r\n", 6},
    {"EmptyLinesBeforeTheEnd", "\r\n\n\r\n.\r\n", 8},
    {"TabPointTab", "col\t.\tcol\r\n", kNoEnd},
    {"TabPointTabAtTheVeryEnd", "col\t.\t", kNoEnd},
    {"CrPointCr", "a\r.\rb", kNoEnd},
    {"PointCrNotYetFollowedByLineFeed", "line\r\n.\r", kNoEnd},
    {"PointCrThenText", "line\r\n.\rx\r\n", kNoEnd},
    {"PointCrCrLf", "line\r\n.\r\r\n", kNoEnd},
    {"StuffedPoint", "line\r\n..\r\n", kNoEnd},
    {"LineBeginningWithAPoint", "line\r\n.x\r\n", kNoEnd},
    {"PointAtTheEndOfALine", "line.\r\n", kNoEnd},
    {"PointAfterLatin1", "caf\xE9.\r\n", kNoEnd},
    {"PointAfterNul", std::string("a\0.\0b", 5), kNoEnd},
    {"LinePointAtTheEndSoFar", "line\r\n.", kNoEnd},
    {"TableThenTheEnd", "a\t.\t\r\n.\r\n", 9},
    {"Nothing", "", kNoEnd},
};

class DotTerminatorTest : public testing::TestWithParam<EndCase> {};

TEST_P(DotTerminatorTest, FindsTheEndHoweverTheTextIsCut) {
  const EndCase& c = GetParam();
  EXPECT_EQ(net::FindMultiLineEnd(c.text), c.end);
  // Cut in two at every place, and fed byte by byte: the end is found at the same place.
  for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
    net::DotTerminator terminator;
    std::size_t end = terminator.Feed(std::string_view(c.text).substr(0, cut));
    if (end == kNoEnd) {
      // The second piece's result counts from the cut, so the cut is added back to get an offset
      // in the whole text.
      const std::size_t second = terminator.Feed(std::string_view(c.text).substr(cut));
      end = second == kNoEnd ? kNoEnd : cut + second;
    }
    EXPECT_EQ(end, c.end) << "cut at " << cut;
    EXPECT_EQ(terminator.Ended(), c.end != kNoEnd);
  }
  net::DotTerminator bytewise;
  std::size_t end = kNoEnd;
  for (std::size_t i = 0; i < c.text.size() && end == kNoEnd; ++i) {
    // The byte that completes the terminating line gives the end as i + 1 bytes fed.
    if (bytewise.Feed(std::string_view(c.text).substr(i, 1)) != kNoEnd) end = i + 1;
  }
  EXPECT_EQ(end, c.end);
  // Once ended, nothing more belongs to the response.
  if (c.end != kNoEnd) {
    // After the end, a Feed returns 0: none of the new input belongs to this response.
    EXPECT_EQ(bytewise.Feed("more\r\n.\r\n"), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DotTerminatorTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(DotTerminator, CuttingAndUnstuffing) {
  struct Case {
    std::string text;
    std::string cut;        // after CutEndMarker
    std::string unstuffed;  // and then UndoDotStuffing
  } cases[] = {
      {"a\r\n..b\r\n.\r\n", "a\r\n..b\r\n", "a\r\n.b\r\n"},
      {"a\n..\n.\n", "a\n..\n", "a\n.\n"},                  // a stuffed lone point stays one point
      {".\r\n", "", ""},
      {".\n", "", ""},
      {"..first line\r\n...\r\n.\r\n", "..first line\r\n...\r\n", ".first line\r\n..\r\n"},
      {"t\t.\r\n", "t\t.\r\n", "t\t.\r\n"},                 // not a line of its own: no end to cut
      {"a\r\n.x\r\n", "a\r\n.x\r\n", "a\r\n.x\r\n"},        // a single point starting a line is text
      {"a\r\n.\r", "a\r\n.\r", "a\r\n.\r"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    net::CutEndMarker(text);
    EXPECT_EQ(text, c.cut) << c.text;
    net::UndoDotStuffing(text);
    EXPECT_EQ(text, c.unstuffed) << c.text;
  }
}

TEST(Pop3Response, StatusAndText) {
  EXPECT_EQ(net::ParsePop3Status("+OK ready"), net::kPop3Ok);
  EXPECT_EQ(net::ParsePop3Status("-ERR no"), net::kPop3Err);
  EXPECT_EQ(net::ParsePop3Status("220 smtp.example ESMTP"), net::kPop3NotPop);
  EXPECT_EQ(net::ParsePop3Status(""), net::kPop3NotPop);
  // The offset skips the status word and one blank.
  EXPECT_EQ(std::string("+OK 2 320").substr(net::Pop3TextOffset("+OK 2 320")), "2 320");
  EXPECT_EQ(std::string("-ERR bad").substr(net::Pop3TextOffset("-ERR bad")), "bad");
  // With nothing after "+OK", the offset stops at its length, 3.
  EXPECT_EQ(net::Pop3TextOffset("+OK"), 3u);  // never past the end
}

TEST(Pop3Response, AnnouncedSize) {
  struct Case {
    const char* line;
    std::int32_t size;
  } cases[] = {
      {"+OK 1234 octets", 1234},
      {"+OK message follows (4321 octets)", 4321},
      {"+OK 2 messages 5678", 5678},       // the last run of digits
      {"+OK 150 octets", 0},               // below 200 counts as none
      {"+OK message follows", 0},
      {"+OK 99999999999999999999 octets", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(net::ParseAnnouncedSize(c.line), c.size) << c.line;
}

TEST(ReplyCode, LeadingNumberAndContinuation) {
  // The leading digits give the code and a trailing CR is ignored. No digits give 0, and too many
  // are capped at 999999999.
  EXPECT_EQ(net::ParseReplyCode("250 ok\r"), 250);
  EXPECT_EQ(net::ParseReplyCode("ok"), 0);
  EXPECT_EQ(net::ParseReplyCode("99999999999999999999"), 999999999);
  EXPECT_TRUE(net::IsContinuationLine("220-first"));
  EXPECT_FALSE(net::IsContinuationLine("220 last"));
  // A continuation needs three digits followed by '-', so "22-" does not count.
  EXPECT_FALSE(net::IsContinuationLine("22-"));
}

TEST(SmtpAddress, CleaningTakesTheBareAddress) {
  struct Case {
    const char* text;
    const char* address;
  } cases[] = {
      {"John Doe <jd@example.org>", "jd@example.org"},
      {"\"Doe, John\" <jd@example.org>", "jd@example.org"},
      {"jd@example.org (John, the Doe)", "jd@example.org"},
      {"jd@example.org", "jd@example.org"},
      {"  jd@example.org ", "jd@example.org"},
      {"<jd@example.org", "jd@example.org"},
  };
  for (const auto& c : cases) EXPECT_EQ(net::CleanAddress(c.text), c.address) << c.text;
}

TEST(SmtpAddress, ListItemsSplitAtCommasOutsideQuotesAndComments) {
  std::string_view list = "a@x.org, \"Doe, John\" <jd@y.org>,c@z.org (Mr C, Esq.)";
  std::vector<std::string> items;
  // Each call returns one item and puts the remainder in rest. Commas inside quotes or parentheses
  // do not split, and blanks after a splitting comma are dropped.
  while (!list.empty()) {
    std::string_view rest;
    items.emplace_back(net::FirstRecipient(list, rest));
    list = rest;
  }
  EXPECT_EQ(items, (std::vector<std::string>{"a@x.org", "\"Doe, John\" <jd@y.org>", "c@z.org (Mr C, Esq.)"}));
  std::string_view rest;
  // An unclosed quote makes the whole text one item and leaves nothing in rest.
  EXPECT_EQ(net::FirstRecipient("\"unclosed, quote", rest), "\"unclosed, quote");
  EXPECT_TRUE(rest.empty());
}

}  // namespace
