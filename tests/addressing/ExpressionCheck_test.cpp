/*
 * Tests CheckExpression and MemberResolution. CheckExpression returns nothing for a search
 * expression it can read, and otherwise a problem holding a 1-based position in the whole text and
 * a reason, which DescribeExpressionProblem turns into a sentence. Expressions use "{areas}"
 * prefixes, "!", "|", "&", parentheses, and quotes in which a doubled quote stands for one.
 * MemberResolution shows what a group member text stands for, using the address book and the group
 * manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/ExpressionCheck.h"
#include "addressing/MemberResolution.h"

namespace {

using addressing::CheckExpression;

// An empty expression counts as readable, as does a quoted term that holds "&" or a parenthesis.
TEST(CheckExpression, AcceptsWhatTheSearchReads) {
  const char* good[] = {
      "",
      "invoice",
      "{S}invoice|refund",
      "!{F}boss",
      "a|b&c",
      "^Urgent",
      "~cat",
      "\"&Carl\"",
      "{H:X-Priority}1",
      "foo bar",                         // two terms: the later decides, as documented
      "!(ab | \"c)d\") & {tm}x",         // a parenthesis inside quotes belongs to the term
      "\"say \"\"hi\"\"\"",
      "( ( a ) )",
  };
  // A false result means no problem was found.
  for (const char* expression : good) EXPECT_FALSE(CheckExpression(expression)) << expression;
}

// Positions count from 1. In "a & (b | c" the unclosed "(" is the fifth character; in "a && b" the
// second "&" is at 4; in "{Q}x" the bad letter is at 2. A term may hold at most 259 characters and
// a header name at most 78.
TEST(CheckExpression, NamesThePositionOfWhatCannotBeRead) {
  // One character over the term limit; the problem is reported at the term's first character,
  // position 1.
  const std::string longTerm(260, 'x');
  // The header name starts after "{H:", so its problem is reported at position 4.
  const std::string longName = "{H:" + std::string(79, 'n') + "}x";
  struct Case {
    std::string expression;
    std::size_t position;
    const char* reasonHas;
  } cases[] = {
      {"a & (b | c", 5, "never closed"},
      {"a | b)", 6, "no \"(\""},
      {"\"unfinished", 1, "never closed"},
      {"{S invoice", 1, "never closed"},
      {"{Q}x", 2, "not an area letter"},
      {"{}x", 1, "names no area"},
      {"a |", 3, "no term after"},
      {"| a", 1, "no term before"},
      {"a && b", 4, "no term before"},
      {"a & !", 5, "not followed by a term"},
      {"{S}", 1, "not followed by a term"},
      {"a | ()", 5, "hold nothing"},
      {"(a | (b &))", 9, "no term after"},  // positions count in the whole text, also inside groups
      {"a \"\"", 3, "empty"},
      {longTerm, 1, "longer than 259"},
      {longName, 4, "longer than 78"},
  };
  for (const Case& c : cases) {
    auto problem = CheckExpression(c.expression);
    // The reasons are checked only for a key phrase, so the wording around that phrase may change.
    ASSERT_TRUE(problem) << c.expression;
    EXPECT_EQ(problem->position, c.position) << c.expression;
    EXPECT_NE(problem->reason.find(c.reasonHas), std::string::npos) << c.expression << ": " << problem->reason;
  }
}

TEST(CheckExpression, DescriptionNamesThePosition) {
  // The unclosed parenthesis is the fifth character, and the sentence reports that position
  // together with the reason.
  auto problem = CheckExpression("a & (b");
  ASSERT_TRUE(problem);
  EXPECT_EQ(addressing::DescribeExpressionProblem(*problem),
            "The search text cannot be read at position 5: the parenthesis opened here is never closed.");
}

// The last backslash-separated field of each address line is the alias that member texts look up.
TEST(MemberResolution, ShowsWhatAMemberTextStandsFor) {
  addressing::AddressBook book;
  book.Insert(std::make_unique<addressing::MailAddress>("Ann Example\\ann@example.org\\N\\ann"));
  book.Insert(std::make_unique<addressing::MailAddress>("Bob Example\\bob@example.org\\N\\bob"));
  addressing::AddressGroupManager groups;
  groups.Append(std::make_unique<addressing::AddressGroup>("team\\The Team\\N"));
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"\\literal@example.org", "literal@example.org"},
      {"$lists/club.lst", "File: lists/club.lst"},
      {"TEAM", "Group: The Team"},  // tags and aliases in any letter case
      {"Ann", "Address: ann@example.org"},
      {"nobody", ""},
      {"", ""},
      {"ann,nobody,bob", "Address: ann@example.org; Address: bob@example.org"},
      {"ann, bob", "Address: ann@example.org"},  // " bob" is taken as written, as when mail is sent
      {"\\a,b", "a,b"},
  };
  // Expected results: a leading backslash makes the whole rest literal, commas included. "$" names
  // a file. A group tag shows its to-line and an alias shows its address, in any letter case.
  // Unknown names give nothing. In a comma list, the found parts are joined with "; ", but a part
  // with a leading space is not looked up.
  for (const Case& c : cases) EXPECT_EQ(addressing::MemberResolution(c.text, &book, &groups), c.shown) << c.text;
  // Without a book or a group manager nothing can be found, so the result is empty.
  EXPECT_EQ(addressing::MemberResolution("ann", nullptr, nullptr), "");
}

}  // namespace
