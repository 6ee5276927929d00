#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "net/DotTerminator.h"
#include "net/Pop3Response.h"
#include "net/ReplyCode.h"
#include "net/SmtpAddress.h"

namespace {

TEST(DotTerminator, Pop3EndTestLooksOnlyForAPointBetweenControlCharacters) {
  struct Case {
    std::string text;
    bool ended;
  } cases[] = {
      {"line\r\n.\r\n", true},
      {"line\r\n.\r", true},         // the line feed may still be on its way
      {"line\n.\n", true},
      {".\r\n", true},               // an empty message: the text starts a line
      {"line\r\n..\r\n", false},     // a stuffed point is text
      {"line.\r\n", false},
      {"caf\xE9.\r", false},         // a byte of 233 is text, not a control character
      {"line\r\n.", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(net::EndsWithPop3Terminator(c.text), c.ended) << c.text;
}

TEST(DotTerminator, NntpEndTestAllowsOneByteAfterThePoint) {
  EXPECT_TRUE(net::EndsWithNntpTerminator("body\r\n.\r\n"));
  EXPECT_TRUE(net::EndsWithNntpTerminator("\n.\r"));
  EXPECT_FALSE(net::EndsWithNntpTerminator("body\r\n..\r\n"));
  EXPECT_FALSE(net::EndsWithNntpTerminator("\xE9.x\n"));
}

TEST(DotTerminator, CuttingAndUnstuffing) {
  std::string text = "a\r\n..b\r\n.\r\n";
  net::CutEndMarker(text);
  EXPECT_EQ(text, "a\r\n..b\r\n");
  net::UndoDotStuffing(text);
  EXPECT_EQ(text, "a\r\n.b\r\n");
  std::string early = "a\r\n.\r";
  net::CutEndMarker(early);
  EXPECT_EQ(early, "a\r\n");
  std::string first = "..first line\r\n...\r\n";
  net::UndoDotStuffing(first);
  EXPECT_EQ(first, ".first line\r\n..\r\n");
}

TEST(Pop3Response, StatusAndText) {
  EXPECT_EQ(net::ParsePop3Status("+OK ready"), net::kPop3Ok);
  EXPECT_EQ(net::ParsePop3Status("-ERR no"), net::kPop3Err);
  EXPECT_EQ(net::ParsePop3Status("220 smtp.example ESMTP"), net::kPop3NotPop);
  EXPECT_EQ(net::ParsePop3Status(""), net::kPop3NotPop);
  EXPECT_EQ(std::string("+OK 2 320").substr(net::Pop3TextOffset("+OK 2 320")), "2 320");
  EXPECT_EQ(std::string("-ERR bad").substr(net::Pop3TextOffset("-ERR bad")), "bad");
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
  EXPECT_EQ(net::ParseReplyCode("250 ok\r"), 250);
  EXPECT_EQ(net::ParseReplyCode("ok"), 0);
  EXPECT_EQ(net::ParseReplyCode("99999999999999999999"), 999999999);
  EXPECT_TRUE(net::IsContinuationLine("220-first"));
  EXPECT_FALSE(net::IsContinuationLine("220 last"));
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
  while (!list.empty()) {
    std::string_view rest;
    items.emplace_back(net::FirstRecipient(list, rest));
    list = rest;
  }
  EXPECT_EQ(items, (std::vector<std::string>{"a@x.org", "\"Doe, John\" <jd@y.org>", "c@z.org (Mr C, Esq.)"}));
  std::string_view rest;
  EXPECT_EQ(net::FirstRecipient("\"unclosed, quote", rest), "\"unclosed, quote");
  EXPECT_TRUE(rest.empty());
}

}  // namespace
