/*
 * Tests how address groups are parsed, kept in order and stored. An AddressGroup is built from a
 * group line whose backslash-separated fields are tag, to-line and popup flag, and it holds member
 * entries sorted by order number. AddressGroupManager reads a group file: a "!" line starts a
 * group, "#n" brings in a description of n characters, and "+" or "-" lines add enabled or
 * disabled members. Save writes the same bytes back and leaves the earlier contents in a "-bak"
 * file. Lookups by tag and by to-line ignore letter case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressing/AddressGroupManager.h"
#include "support/TempDir.h"

namespace {

using addressing::AddressGroup;
using addressing::AddressGroupEntry;
using addressing::AddressGroupManager;
using addressing::ClearFirst;
using addressing::MemberState;
using addressing::Popup;
using testing_support::TempDir;

// "number:+text" for each member in order.
std::string Members(const AddressGroup& group) {
  // Members are joined with single spaces, so a group with no members gives an empty string, which
  // the edge cases expect as "{}".
  std::string out;
  for (const AddressGroupEntry& m : group) {
    if (!out.empty()) out += ' ';
    out += std::to_string(m.OrderNumber()) + ":" + m.MemberLine();
  }
  return out;
}

// A group line splits on backslashes: in "a\b\Yes\more" the tag is "a", the to-line is "b", and
// the popup is On because the third field begins with an upper-case "Y". Fields after the third
// are dropped, and missing fields give empty text and Popup::Off.
TEST(AddressGroup, GroupLinesAndMemberLines) {
  struct Case {
    const char* line;
    const char* tag;
    const char* toLine;
    Popup popup;
  } cases[] = {
      {"friends\\Friends of mine\\Y", "friends", "Friends of mine", Popup::On},
      {"friends\\Friends of mine\\y", "friends", "Friends of mine", Popup::Off},  // no case folding here
      {"friends\\Friends of mine", "friends", "Friends of mine", Popup::Off},
      {"friends", "friends", "", Popup::Off},
      {"", "", "", Popup::Off},
      {"a\\b\\Yes\\more", "a", "b", Popup::On},
  };
  for (const Case& c : cases) {
    AddressGroup group(c.line);
    EXPECT_EQ(group.Tag(), c.tag) << c.line;
    EXPECT_EQ(group.ToLine(), c.toLine) << c.line;
    EXPECT_EQ(group.PopupFlag(), c.popup) << c.line;
    EXPECT_EQ(group.MemberCount(), 0u);
  }

  // The first character of a member line gives its state and is not part of Text: "-" disables the
  // member. An empty line reads as enabled and is written back as a bare "+".
  EXPECT_TRUE(AddressGroupEntry::FromLine("+a@x", 0).Enabled());
  EXPECT_FALSE(AddressGroupEntry::FromLine("-a@x", 0).Enabled());
  EXPECT_EQ(AddressGroupEntry::FromLine("-a@x", 0).Text(), "a@x");
  EXPECT_TRUE(AddressGroupEntry::FromLine("", 0).Enabled());
  EXPECT_EQ(AddressGroupEntry::FromLine("", 0).MemberLine(), "+");
}

// On an empty group NextOrderNumber gives 10, then 20 and 30. After the removals only "c" at 30 is
// left, and the next number is 40, above the last member rather than derived from the count.
TEST(AddressGroup, AddedMembersAlwaysGoLast) {
  AddressGroup group("g\\G\\N");
  for (const char* text : {"a", "b", "c"})
    group.InsertMember(std::make_unique<AddressGroupEntry>(group.NextOrderNumber(), MemberState::Enabled, text));
  EXPECT_EQ(Members(group), "10:+a 20:+b 30:+c");

  // After removals (count + 1) × 10 would fall below "c"; the new member still goes after it.
  group.RemoveMember(group.MemberAt(0));
  group.RemoveMember(group.MemberAt(0));
  // A disabled member is written with "-", so "d" appears as "40:-d".
  group.InsertMember(std::make_unique<AddressGroupEntry>(group.NextOrderNumber(), MemberState::Disabled, "d"));
  EXPECT_EQ(Members(group), "30:+c 40:-d");

  // Equal numbers keep the order in which they came.
  group.InsertMember(std::make_unique<AddressGroupEntry>(30, MemberState::Enabled, "e"));
  // Inserting by order number is stable: "e" with 30 lands after the "c" already holding 30.
  EXPECT_EQ(Members(group), "30:+c 30:+e 40:-d");
}

// Members that are loaded are numbered from 0 in steps of 10 (0, 10, 20, 30), while
// NextOrderNumber starts at 10 on an empty group.
TEST(AddressGroupManager, LoadAndSaveGiveTheSameBytes) {
  TempDir dir;
  // Changes the current directory to the temporary one, so the bare name "ostr.grp" in Load and
  // Save resolves there.
  testing_support::WorkingDirectory here(dir.Path());
  // A "#n" count is in characters, with each line end counted once. For example, "#28" covers
  // "People from school." (19), one line end, and "And more" (8), which makes 28. "#11" covers
  // "Colleagues" plus one line end, so that description ends in "\n".
  const std::string file =
      "!friends\\Friends of mine\\Y\r\n"
      "#28\r\nPeople from school.\r\nAnd more\r\n"
      "+anna\r\n"
      "-old@gone.example\r\n"
      "+$friends.lst\r\n"
      "+\r\n"
      "!work\\Work people\\N\r\n"
      "#11\r\nColleagues\r\n\r\n"
      "+boss@work.example, carol\r\n"
      "!empty\\\\N\r\n";
  dir.Write("ostr.grp", file);
  AddressGroupManager groups;
  ASSERT_EQ(groups.Load("ostr.grp", ClearFirst::Yes), 0);
  ASSERT_EQ(groups.Count(), 3u);
  const AddressGroup* friends = groups.FindByTag("FRIENDS");
  ASSERT_NE(friends, nullptr);
  // The description is held with LF line ends, although the file uses CRLF.
  EXPECT_EQ(friends->Description(), "People from school.\nAnd more");
  EXPECT_EQ(friends->PopupFlag(), Popup::On);
  EXPECT_EQ(Members(*friends), "0:+anna 10:-old@gone.example 20:+$friends.lst 30:+");
  // The to-line must match in full, but letter case is ignored. "work" does not match "Work
  // people" because it is only a prefix.
  EXPECT_EQ(groups.FindByToLine("work PEOPLE")->Description(), "Colleagues\n");
  EXPECT_EQ(groups.FindByToLine("work"), nullptr);
  // FindByTag compares only tags, never to-lines.
  EXPECT_EQ(groups.FindByTag("Work people"), nullptr);
  // The "empty" group has an empty to-line, so an empty search text finds it.
  EXPECT_EQ(groups.FindByToLine("")->Tag(), "empty");

  ASSERT_EQ(groups.Save("ostr.grp"), 0);
  EXPECT_EQ(dir.Read("ostr.grp"), file);
  // The backup is the file as it was before this save, and here it has the same bytes.
  EXPECT_EQ(dir.Read("ostr.grp-bak"), file);
  // A second load and save gives the same bytes again, so descriptions, member states and order
  // numbers survive a round trip.
  ASSERT_EQ(groups.Load("ostr.grp", ClearFirst::Yes), 0);
  ASSERT_EQ(groups.Save("ostr.grp"), 0);
  EXPECT_EQ(dir.Read("ostr.grp"), file);
}

TEST(AddressGroupManager, LoadEdgeCases) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;  // per group: "tag[description]{members}"
  } cases[] = {
      {"zero-length description, then members", "!g\\G\\N\r\n#0\r\n+a\r\n-b\r\n", "g[]{0:+a 10:-b}"},
      {"lines before the first group are ignored, a block among them consumed",
       "+stray\r\n#5\r\n!abc\r\nplain\r\n!real\\to\\N\r\n+m\r\n", "real[]{0:+m}"},
      {"a description replaces the last one, even with an empty one",
       "!g\\G\\N\r\n#3\r\nabc\r\n#0\r\n", "g[]{}"},
      {"other lines are ignored and counters restart per group",
       "!a\r\n+1\r\n? x\r\n+2\r\n!b\r\n  \r\n+3\r\n", "a[]{0:+1 10:+2}b[]{0:+3}"},
      {"a long count runs to the end", "!g\r\n#50\r\n+a\r\n!h\r\n", "g[+a\n!h\n]{}"},
  };
  // For "#50", the count asks for more characters than remain. The rest of the file, "+a" and "!h"
  // each with one LF, becomes the description, so no group "h" is started.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("ostr.grp", c.file);
    AddressGroupManager groups;
    // The "old" group is there only to show that ClearFirst::Yes drops existing groups: no
    // expectation contains it.
    groups.Append(std::make_unique<AddressGroup>("old"));
    ASSERT_EQ(groups.Load(dir / "ostr.grp", ClearFirst::Yes), 0) << c.name;
    std::string got;
    for (const AddressGroup& g : groups) got += g.Tag() + "[" + g.Description() + "]{" + Members(g) + "}";
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// ClearExpansionMarks resets the mark on each group in the manager. Remove takes a group out, so
// it is no longer found by tag.
TEST(AddressGroupManager, MissingFileMarksAndRemoval) {
  TempDir dir;
  AddressGroupManager groups;
  AddressGroup* kept = groups.Append(std::make_unique<AddressGroup>("a\\A\\N"));
  AddressGroup* gone = groups.Append(std::make_unique<AddressGroup>("b\\A\\N"));
  EXPECT_EQ(groups.FindByToLine("a"), kept);  // the first group with that to-line
  kept->SetExpansionMark(true);
  gone->SetExpansionMark(true);
  groups.ClearExpansionMarks();
  EXPECT_FALSE(kept->ExpansionMark());
  EXPECT_FALSE(gone->ExpansionMark());
  EXPECT_NE(groups.Remove(gone), nullptr);
  EXPECT_EQ(groups.FindByTag("b"), nullptr);
  // Load returns -1 when the file cannot be opened. With ClearFirst::Yes the groups are gone
  // anyway, so clearing happens before the open fails.
  EXPECT_EQ(groups.Load(dir / "ostr.grp", ClearFirst::Yes), -1);
  EXPECT_EQ(groups.Count(), 0u);
}

}  // namespace
