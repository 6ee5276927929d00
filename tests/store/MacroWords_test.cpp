/*
 * Checks the template expander that replaces "@WORD@" and "@WORD:argument@" in a line with values
 * drawn from a MacroContext. The context holds the source message, the user's address, a wrap
 * column and a clock. MacroState carries case and alignment modes from one line to the next, so
 * cases that must not inherit them reset it first. The fixture fixes TZ and the clock, so date
 * words give repeatable text. Tests swap m_context.source to feed different messages.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "kit/Clock.h"
#include "store/MacroWords.h"
#include "store/MailMessage.h"
#include "support/ScopedEnvironment.h"

namespace {

using store::MailMessage;
using testing_support::ScopedEnvironment;

class MacroWords : public ::testing::Test {
 protected:
  // TZ is set to UTC0 so the fixed clock formats as the expected local time. The constructor body
  // runs after every member is built, so pointing the context at m_source and m_clock is valid
  // here.
  MacroWords() : m_tz("TZ", "UTC0"), m_clock(818338200) {  // Thu, 07 Dec 95 12:10:00 UTC
    m_context.source = &m_source;
    m_context.fromAddress = "me@home.org";
    // wrapColumn is the column that "@RCOL@" and "@CENTER@" use when given no argument.
    m_context.wrapColumn = 20;
    m_context.clock = &m_clock;
  }

  // The shared m_state is passed on each call, so modes set by one Expand reach the next.
  std::string Expand(std::string line) { return store::ExpandMacroWords(line, m_context, m_state); }

  ScopedEnvironment m_tz;
  kit::VirtualClock m_clock;
  MailMessage m_source = MailMessage::FromText(
      "From: Ann Smith <ann@x.org>\nX-Shout: HELLO big WORLD\nSubject: Plans for Friday\nDate: Thu, 7 Dec 1995 14:30:00 +0100\n\nHi\n");
  store::MacroContext m_context;
  store::MacroState m_state;
};

// The case words UPPER, LOWER and MIX apply to the next value. Words with no value in this context
// come out as their name in upper case, while an unrecognised word keeps its at-signs. A date word
// with no format also yields its own name.
TEST_F(MacroWords, ExpandsTheWordsOfTheTable) {
  struct Case {
    const char* line;
    const char* expanded;
  } cases[] = {
      {"@UPPER@@USERNAME@", "ME@HOME.ORG"},
      {"@LOWER@@HEADERINFO:Subject@", "plans for friday"},
      {"@MIX@@HEADERINFO:X-Shout@", "Hello big World"},
      {"[@HEADERINFO:from@]", "[]"},  // the first letter of a field name is exact
      {"On @HEADERINFO:Subject@ wrote", "On Plans for Friday wrote"},
      {"To @REPLYTOUSER@", "To Ann Smith <ann@x.org>"},
      {"@unknown@ stays", "@unknown@ stays"},
      {"a@b.c and @x", "a@b.c and @x"},
      {"@SYSTEMDATE:%Y-%m-%d %H:%M@", "1995-12-07 12:10"},
      {"@SYSTEMDATE@", "SYSTEMDATE"},
      {"@HEADERDATE:%d.%m.%Y %H:%M:%S@", "07.12.1995 14:30:00"},
      {"@HEADERDATE@", "HEADERDATE"},
      {"[@INDENT@@RIGHTINDENT@@IHINDENT@]", "[]"},
      {"@fromrealname@ @TO@ @VERSION@ @Random@", "FROMREALNAME TO VERSION RANDOM"},
      {"abcd @COL:10@x", "abcd     x"},
      {"abcdefgh@COL:-3@X", "abcdeX"},
      {"abcdefgh@COL:4@X", "abcX"},
      {"ab@COL@c", "abc"},
      {"@RCOL:20@@USERNAME@", "        me@home.org"},
      {"@RCOL:5@@USERNAME@", "me@home.org"},
      {"x@RCOL:15@@HEADERINFO:Subject@", "Plans for Friday"},
      {"@CENTER:11@@TO@", "         TO"},
      {"right@RCOL@", "               right"},
      {"mid@CENTER@", "        mid"},
  };
  for (const Case& c : cases) {
    // A fresh state for every case, because modes left by one line would shape the next case's
    // output.
    store::MacroState fresh;
    m_state = fresh;
    EXPECT_EQ(Expand(c.line), c.expanded) << c.line;
  }
}

TEST_F(MacroWords, EscapedSignsStartNoWordAndModesOutliveTheLine) {
  // The backslash goes, the word stays, and UPPER waits for the next word with a value.
  EXPECT_EQ(Expand("@UPPER@\\@USERNAME@"), "@USERNAME@");
  // The pending UPPER applies to the first value of this line and is then used up, as the next
  // call shows.
  EXPECT_EQ(Expand("from @USERNAME@"), "from ME@HOME.ORG");
  EXPECT_EQ(Expand("@USERNAME@"), "me@home.org");
  // An unknown word clears the case mode.
  EXPECT_EQ(Expand("@UPPER@@what@ @USERNAME@"), "@what@ me@home.org");
  // Alignment set at the end of one line places the first value of the next.
  EXPECT_EQ(Expand("@RCOL:10@"), "");
  EXPECT_EQ(Expand("@TO@"), "       TO");
}

TEST_F(MacroWords, EmptyValuesExpandToNothingAndTrimTheLine) {
  MailMessage noSubject = MailMessage::FromText("From: a@b\nSubject:\n\nx");
  m_context.source = &noSubject;
  // An empty value adds nothing and the trailing blanks are trimmed away.
  EXPECT_EQ(Expand("Subject:   @HEADERINFO:Subject@"), "Subject:");
  EXPECT_EQ(Expand("[@HEADERINFO:X-None@]"), "[]");
  m_context.source = nullptr;
  // With no source message, header and reply words are empty. The blanks around them shrink to one
  // and the trailing blank goes.
  EXPECT_EQ(Expand("re @HEADERINFO:Subject@ by @REPLYTOUSER@"), "re by");
}

TEST_F(MacroWords, ValuesFromMailAreNeverReadAsWords) {
  // HOME is set to a known value so any expansion of the received text would show up in the
  // output.
  ScopedEnvironment home("HOME", "/home/secret");
  MailMessage hostile = MailMessage::FromText(
      "From: @USERNAME@\nSubject: @ENVIRONMENT:HOME@\nX-Tail: @\n\nbody");
  m_context.source = &hostile;
  EXPECT_EQ(Expand("Re: @HEADERINFO:Subject@"), "Re: @ENVIRONMENT:HOME@");
  EXPECT_EQ(Expand("@REPLYTOUSER@ wrote"), "@USERNAME@ wrote");
  // A received "@" cannot close a word the template opened either.
  EXPECT_EQ(Expand("@HEADERINFO:X-Tail@ENVIRONMENT:HOME@"), "@ENVIRONMENT:HOME@");
  // The template's own words still expand after values from mail have been inserted.
  EXPECT_EQ(Expand("@USERNAME@ and @USERNAME@"), "me@home.org and me@home.org");
}

TEST_F(MacroWords, ValuesFromMailHoldNoLineBreakOrNul) {
  using namespace std::string_literals;
  MailMessage hostile = MailMessage::FromText(
      "From: ann\0@x.org\rBcc: spy@evil.org\nSubject: Plans\0\rX-Injected: 1\r\n\tcontinued\r\n\nbody"s);
  m_context.source = &hostile;
  // NUL is removed, and the bare CR and the folded CR LF each become one blank, as in
  // SingleLineValue.
  EXPECT_EQ(Expand("Re: @HEADERINFO:Subject@"), "Re: Plans X-Injected: 1 continued");
  EXPECT_EQ(Expand("@REPLYTOUSER@ wrote"), "ann@x.org Bcc: spy@evil.org wrote");
}

TEST_F(MacroWords, EnvironmentValuesAreExpandedAgainWithinABound) {
  ScopedEnvironment greeting("OSTR_TEST_GREETING", "Dear @UPPER@@HEADERINFO:Subject@");
  // The variable's text is expanded as template, so its UPPER and HEADERINFO words take effect.
  EXPECT_EQ(Expand("@ENVIRONMENT:OSTR_TEST_GREETING@!"), "Dear PLANS FOR FRIDAY!");
  // A missing variable and a bare ENVIRONMENT word both expand to nothing.
  EXPECT_EQ(Expand("[@ENVIRONMENT:OSTR_TEST_MISSING@@ENVIRONMENT@]"), "[]");

  // A variable that names itself twice would double the line on every pass.
  ScopedEnvironment loop("OSTR_TEST_LOOP", "@ENVIRONMENT:OSTR_TEST_LOOP@@ENVIRONMENT:OSTR_TEST_LOOP@");
  std::string line = Expand("@ENVIRONMENT:OSTR_TEST_LOOP@");
  // Each pass would double the text, so only a bound on re-expansion keeps the result under 200
  // KiB.
  EXPECT_LT(line.size(), 200u * 1024);
}

TEST_F(MacroWords, LongValuesAndLongWords) {
  MailMessage wordy = MailMessage::FromText("Subject: " + std::string(300, 's') + "\n\nx");
  m_context.source = &wordy;
  // Values longer than 160 characters are cut to 160 and end with "...".
  EXPECT_EQ(Expand("@HEADERINFO:Subject@"), std::string(160, 's') + "...");

  // A word of more than 118 characters has no closing sign in reach and stays as written.
  std::string longWord = "@" + std::string(119, 'W') + "@";
  EXPECT_EQ(Expand(longWord), longWord);
  // A huge column number pads the line only up to 4096 characters.
  EXPECT_EQ(Expand("@COL:999999999@x").size(), 4096u);

  MailMessage datedLate = MailMessage::FromText("Date: Sat, 2 Mar 24 7:05 +0000\n\nx");
  m_context.source = &datedLate;
  // A two-digit year 24 reads as 2024 (95 read as 1995 earlier), and the hour 7 is padded to 07.
  EXPECT_EQ(Expand("@HEADERDATE:%Y-%m-%d %H:%M@"), "2024-03-02 07:05");
}

TEST_F(MacroWords, HeaderDatesWithoutTimeOrUnusable) {
  struct Case {
    const char* date;
    const char* expanded;
  } cases[] = {
      {"Date: 7 Dec 1995\n", "1970-01-01 00:00"},    // no time of day: calendar time 0
      {"Date: Foo, 7 Zzz 95 14:30\n", "1900-01-01 00:00"},  // no month
      {"Date: 14:30\n", "1900-01-01 00:00"},
      {"Subject: undated\n", "1995-12-07 12:10"},   // no Date: the current time
  };
  for (const Case& c : cases) {
    MailMessage message = MailMessage::FromText(std::string(c.date) + "\nbody");
    m_context.source = &message;
    EXPECT_EQ(Expand("@HEADERDATE:%Y-%m-%d %H:%M@"), c.expanded) << c.date;
  }
}

}  // namespace

// ExpandMacroLine records an origin for each output character: 0 for template text and environment
// values, 1 for the escaped sign and the user address, 2 for values from the mail. The text is 53
// characters long: 1+16+1+11+3 come first, then 21 from the reply address.
TEST_F(MacroWords, ExpandedLinesKnowWhereEachCharacterCameFrom) {
  ScopedEnvironment user("OSTR_TEST_WORD", "env");
  store::MacroLine line =
      store::ExpandMacroLine("a@HEADERINFO:Subject@\\@@USERNAME@@ENVIRONMENT:OSTR_TEST_WORD@@REPLYTOUSER@", m_context,
                             m_state);
  ASSERT_EQ(line.Text(), "aPlans for Friday@me@home.orgenvAnn Smith <ann@x.org>");
  std::string origins;
  for (std::size_t i = 0; i < line.Size(); ++i) origins += "TLM"[static_cast<int>(line.Origin(i))];
  EXPECT_EQ(origins, "T" + std::string(16, 'M') + "L" + std::string(11, 'L') + "TTT" + std::string(21, 'M'));
  EXPECT_TRUE(line.IsTemplateText(0, 1));
  EXPECT_FALSE(line.IsTemplateText(0, 2));
  // A range reaching past the 53 characters, and one that covers mail text, are both not template
  // text.
  EXPECT_FALSE(line.IsTemplateText(50, 10));
  // Index 40 falls among the reply-address characters that start at index 32.
  EXPECT_TRUE(line.HasMailText(40));
}
