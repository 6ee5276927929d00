/*
 * Tests the helpers behind the message window without opening one: splitting sender text into name
 * and address, building the pane text and the line where its body begins, banners and titles, the
 * Save As rule and file writing, print copies, the settings kept in a profile, and the toolbar
 * layout. File tests run in a TempDir and compare the written bytes exactly, CR LF ends included.
 * In the settings test the first Profile lives in its own block, so it is destroyed before a
 * second Profile opens the same file and reads the values back.
 */
#include <gtest/gtest.h>

#include "compose/MessageCommands.h"
#include "compose/MessageFiles.h"
#include "compose/MessageText.h"
#include "compose/MessageWindowSettings.h"
#include "compose/SenderAddress.h"
#include "kit/Profile.h"
#include "store/MailMessage.h"
#include "support/TempDir.h"

using namespace compose;
using testing_support::TempDir;

namespace {

// A name comes from before "<" or from inside "( )", with blanks and quotes trimmed. An unclosed
// bracket still splits. Text with neither bracket is kept whole as the address, trailing blank
// included.
TEST(SenderText, SplitsNameAndAddress) {
  struct Case {
    const char* why;
    const char* text;
    const char* name;
    const char* address;
  } cases[] = {
      {"name then angle brackets", "Ann <ann@example.org>", "Ann", "ann@example.org"},
      {"several blanks before the bracket", "Ann   <ann@example.org>", "Ann", "ann@example.org"},
      {"a name of several words", "Ann B. Smith <ann@example.org>", "Ann B. Smith", "ann@example.org"},
      {"a quoted name", "\"Smith, Ann\" <ann@example.org>", "Smith, Ann", "ann@example.org"},
      {"address then parenthesised name", "ann@example.org (Ann Smith)", "Ann Smith", "ann@example.org"},
      {"blanks before the parenthesis", "ann@example.org   (Ann)", "Ann", "ann@example.org"},
      {"a bare address", "ann@example.org", "", "ann@example.org"},
      {"a blank but no bracket", "ann@example.org is me", "", "ann@example.org is me"},
      {"an unclosed angle bracket", "Ann <ann@example.org", "Ann", "ann@example.org"},
      {"an unclosed parenthesis", "ann@example.org (Ann", "Ann", "ann@example.org"},
      {"a trailing blank only", "ann@example.org ", "", "ann@example.org "},
      {"empty", "", "", ""},
  };
  // Each row streams its why text, so a failure names the row that broke.
  for (const Case& c : cases) {
    NameAndAddress got = SplitSenderText(c.text);
    EXPECT_EQ(got.name, c.name) << c.why;
    EXPECT_EQ(got.address, c.address) << c.why;
  }
}

TEST(PaneContent, HeaderEmptyLineBodyAndWhereTheBodyBegins) {
  store::MailMessage plain("From: a\nSubject: b\n", "body\n");
  PaneContent c = MessagePaneContent(plain);
  EXPECT_EQ(c.text, "From: a\nSubject: b\n\nbody\n");
  EXPECT_EQ(c.bodyLine, 3u);

  // No empty line: nothing is lost, and the body line is past the (empty) header.
  store::MailMessage noBreak = store::MailMessage::FromText("just one line without a break");
  c = MessagePaneContent(noBreak);
  EXPECT_NE(c.text.find("just one line without a break"), std::string::npos);
  // The body line equals the newline count, so the body text sits on the pane's last line.
  EXPECT_EQ(c.bodyLine, std::size_t(std::count(c.text.begin(), c.text.end(), '\n')));

  // Bytes pass unchanged: NULs, invalid UTF-8, binary.
  std::string binary("X: y\n\n\0\xff\xfe\x80 tail", 14);
  store::MailMessage odd = store::MailMessage::FromText(binary);
  // Splitting and rejoining must give back the same bytes, so no decoding or line-end change
  // happens on the way into the pane.
  EXPECT_EQ(MessagePaneContent(odd).text, binary);
}

TEST(PaneContent, BannerAndWritingTitle) {
  // The index line is built with fixed-width blank runs around the file name and \x01 between
  // fields. The banner shows four blanks, then the second field, " - ", the first field, and the
  // file name in brackets.
  auto entry = store::ParseIndexLine(std::string(27, ' ') + "30E70001.RCV" + std::string(44, ' ') +
                                         "ann@example.org\x01Lunch\x01\x01me",
                                     1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(EntryBanner(*entry), "    Lunch - ann@example.org [30E70001.RCV]");
  store::MailMessage m("Subject: Hi\nTo: bob\n", "");
  // The bracket holds the first non-empty of the second argument, then the third, else "New", as
  // the three calls show.
  EXPECT_EQ(WritingTitle(m, "", ""), "Hi - bob [New]");
  EXPECT_EQ(WritingTitle(m, "", "30E70001.OUT"), "Hi - bob [30E70001.OUT]");
  EXPECT_EQ(WritingTitle(m, "Sent", "30E70001.OUT"), "Hi - bob [Sent]");
}

// Six is the first selection length that makes the pane text count. With no selection the result
// follows the two flags: only the call with both set is true here.
TEST(SaveAs, ASelectionCountsOnlyPastFiveCharacters) {
  EXPECT_FALSE(UsesPaneText(3, false, false));
  EXPECT_FALSE(UsesPaneText(5, false, true));  // read-only: a change cannot be the user's
  EXPECT_TRUE(UsesPaneText(6, false, false));
  EXPECT_TRUE(UsesPaneText(0, true, true));
  EXPECT_FALSE(UsesPaneText(0, true, false));
}

TEST(SaveAs, MessageFileOrPaneTextWithSeparatorAndAppend) {
  TempDir dir;
  dir.Write("msg.rcv", "From: a\r\n\r\nbody\r\n");
  const std::string target = dir / "out.txt";
  ASSERT_TRUE(SaveMessageAs(target, SaveMode::Replace, SaveSeparator::None, std::nullopt, dir / "msg.rcv"));
  // A message file is copied byte for byte, its CR LF kept, and two LF are added after it.
  EXPECT_EQ(dir.Read("out.txt"), "From: a\r\n\r\nbody\r\n\n\n");
  // The dashed separator and pane text are framed in CR LF. The result is CR LF, 70 dashes, two CR
  // LF, the text, then two CR LF.
  ASSERT_TRUE(SaveMessageAs(target, SaveMode::Append, SaveSeparator::DashedLine, std::string("sel"), ""));
  std::string dashes;
  for (int i = 0; i < 7; ++i) dashes += "----------";
  EXPECT_EQ(dir.Read("out.txt"), "From: a\r\n\r\nbody\r\n\n\n\r\n" + dashes + "\r\n\r\nsel\r\n\r\n");
  // Replace discards the earlier content, and pane text always gets two CR LF after it.
  ASSERT_TRUE(SaveMessageAs(target, SaveMode::Replace, SaveSeparator::None, std::string("x"), ""));
  EXPECT_EQ(dir.Read("out.txt"), "x\r\n\r\n");
  // A message file that is gone leaves the target as it was.
  EXPECT_FALSE(SaveMessageAs(target, SaveMode::Replace, SaveSeparator::None, std::nullopt, dir / "gone.rcv"));
  EXPECT_EQ(dir.Read("out.txt"), "x\r\n\r\n");
  // A target whose directory does not exist makes the save fail.
  EXPECT_FALSE(SaveMessageAs(dir / "no/such/dir/f", SaveMode::Replace, SaveSeparator::None, std::string("x"), ""));
}

TEST(PrintCopy, HeaderThenTextUnderANewTmpName) {
  TempDir dir;
  // With a header the copy holds the header, two CR LF, then the text with nothing after it.
  // Without one it holds the text alone.
  std::string a = WritePrintCopy(dir.Path(), std::string("From: a\n"), "selected");
  std::string b = WritePrintCopy(dir.Path(), std::nullopt, "whole");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
  // The returned path is the directory, a separator, then the name, so dropping Path().size() + 1
  // characters leaves the name that dir.Read expects.
  EXPECT_EQ(dir.Read(a.substr(dir.Path().size() + 1)), "From: a\n\r\n\r\nselected");
  EXPECT_EQ(dir.Read(b.substr(dir.Path().size() + 1)), "whole");
  // A directory that does not exist yields an empty path, not a file.
  EXPECT_TRUE(WritePrintCopy(dir / "missing", std::nullopt, "x").empty());
}

TEST(WindowSettings, InitialValuesThenWrittenAndReadBack) {
  TempDir dir;
  {
    kit::Profile profile(dir / "OSTRC.INI");
    // The profile has no entries yet, so every field reads as its initial value.
    MessageWindowSettings s = MessageWindowSettings::Read(profile);
    EXPECT_EQ(s.toolbarShown, 1);
    EXPECT_EQ(s.toolbarLocation, kToolbarTop);
    EXPECT_EQ(s.foreground, -100);
    EXPECT_EQ(s.background, -100);
    EXPECT_EQ(s.wrapMessage, 0);
    EXPECT_EQ(s.wrapReply, 1);
    EXPECT_EQ(s.tabWidth, 64);
    EXPECT_EQ(s.buttonsShown, 1);
    EXPECT_EQ(s.normalFontInUse, 4);
    EXPECT_TRUE(s.normalFont.empty());
    EXPECT_TRUE(s.monoFont.empty());
    ASSERT_TRUE(WriteSetting(profile, kSetToolbar, 0));
    ASSERT_TRUE(WriteSetting(profile, kSetToolbarLocation, kToolbarRight));
    ASSERT_TRUE(WriteSetting(profile, kSetForeground, 9));
    ASSERT_TRUE(WriteSetting(profile, kSetBackground, 15));
    ASSERT_TRUE(WriteSetting(profile, kSetWrapMessage, 1));
    ASSERT_TRUE(WriteSetting(profile, kSetWrapReply, 0));
    ASSERT_TRUE(WriteSetting(profile, kSetTabs, 32));
    ASSERT_TRUE(WriteSetting(profile, kSetButtons, 0));
    ASSERT_TRUE(WriteSetting(profile, kSetCurrentFont, 0));
    ASSERT_TRUE(WriteFontSetting(profile, kSetNormalFont, "10.DejaVu Sans"));
    ASSERT_TRUE(WriteFontSetting(profile, kSetMonoFont, "9." + std::string(100, 'M')));
  }
  kit::Profile again(dir / "OSTRC.INI");
  MessageWindowSettings s = MessageWindowSettings::Read(again);
  EXPECT_EQ(s.toolbarShown, 0);
  EXPECT_EQ(s.toolbarLocation, kToolbarRight);
  EXPECT_EQ(s.foreground, 9);
  EXPECT_EQ(s.background, 15);
  EXPECT_EQ(s.wrapMessage, 1);
  EXPECT_EQ(s.wrapReply, 0);
  EXPECT_EQ(s.tabWidth, 32);
  EXPECT_EQ(s.buttonsShown, 0);
  EXPECT_EQ(s.normalFontInUse, 0);
  EXPECT_EQ(s.normalFont, "10.DejaVu Sans");
  // The 102-character mono font value written above comes back as 62 characters.
  EXPECT_EQ(s.monoFont.size(), 62u);  // cut to what the entry holds
  // The raw entry ends in a NUL character, which MessageWindowSettings::Read leaves out of
  // normalFont.
  EXPECT_EQ(again.Read(kSetNormalFont, ".")->back(), '\0');

  // A damaged location or tab width falls back to the initial value.
  WriteSetting(again, kSetToolbarLocation, 9);
  WriteSetting(again, kSetTabs, -3);
  EXPECT_EQ(MessageWindowSettings::Read(again).toolbarLocation, kToolbarTop);
  EXPECT_EQ(MessageWindowSettings::Read(again).tabWidth, 64);
}

TEST(MessageToolbar, TwentyButtonsAndColumnGaps) {
  ASSERT_EQ(kMessageToolbar.size(), 20u);
  // A column: 28 apart, 10 more after the 3rd, 5th, 10th, 14th and 18th button.
  EXPECT_EQ(ToolbarButtonOffset(1, true) - ToolbarButtonOffset(0, true), 28);
  EXPECT_EQ(ToolbarButtonOffset(3, true) - ToolbarButtonOffset(2, true), 38);
  EXPECT_EQ(ToolbarButtonOffset(4, true) - ToolbarButtonOffset(3, true), 28);
  EXPECT_EQ(ToolbarButtonOffset(5, true) - ToolbarButtonOffset(4, true), 38);
  EXPECT_EQ(ToolbarButtonOffset(10, true) - ToolbarButtonOffset(9, true), 38);
  EXPECT_EQ(ToolbarButtonOffset(14, true) - ToolbarButtonOffset(13, true), 38);
  EXPECT_EQ(ToolbarButtonOffset(18, true) - ToolbarButtonOffset(17, true), 38);
  EXPECT_EQ(ToolbarButtonOffset(19, true) - ToolbarButtonOffset(18, true), 28);
  EXPECT_EQ(ToolbarButtonOffset(19, true), 2 + 19 * 28 + 50);
  // Every button's hint number is its own.
  for (std::size_t i = 0; i < kMessageToolbar.size(); ++i)
    for (std::size_t j = i + 1; j < kMessageToolbar.size(); ++j) EXPECT_NE(kMessageToolbar[i].hint, kMessageToolbar[j].hint);
}

}  // namespace
