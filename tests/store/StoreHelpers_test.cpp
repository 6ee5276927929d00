/*
 * Tests the store's helpers for message file names, backups, line reading, text splitting and
 * trimming, problem dialogs and time formatting. Tests that show dialogs first create a
 * ScriptedDialogs, which collects each box's title and text. File tests run in a TempDir that is
 * made the working directory, so relative paths land there.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <sys/stat.h>

#include "store/BackupFile.h"
#include "store/MessageFileName.h"
#include "store/TextLines.h"
#include "store/Problem.h"
#include "store/TimeFormat.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

namespace {

// Only the extension counts. A bare "rcv" has no dot, so it fails. A dot in a directory name, as
// in "my.mail/index", is not an extension, so ReplaceExtension appends ".out" there.
TEST(MessageFileName, ReceivedFilesAreToldByExtensionInAnyCase) {
  EXPECT_TRUE(store::IsReceivedMessageFile("mail/30E73210.RCV"));
  EXPECT_TRUE(store::IsReceivedMessageFile("30E73210.rcv"));
  EXPECT_TRUE(store::IsReceivedMessageFile("30E73210.Rcv"));
  EXPECT_FALSE(store::IsReceivedMessageFile("30E73210.OUT"));
  EXPECT_FALSE(store::IsReceivedMessageFile("rcv"));
  EXPECT_EQ(store::ReplaceExtension("mail/ostr.ndx", "out"), "mail/ostr.out");
  EXPECT_EQ(store::ReplaceExtension("my.mail/index", "out"), "my.mail/index.out");
}

TEST(BackupFile, CopiesBesideTheFileElseIntoTheBackupDirectory) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.Write("mail/ostr.ndx", "index v1");
  // A return of 1 means a copy was made, named with "-bak" appended. A second call overwrites that
  // copy.
  EXPECT_EQ(store::BackupFile("mail/ostr.ndx"), 1);
  EXPECT_EQ(dir.Read("mail/ostr.ndx-bak"), "index v1");
  dir.Write("mail/ostr.ndx", "index v2");
  EXPECT_EQ(store::BackupFile("mail/ostr.ndx"), 1);
  EXPECT_EQ(dir.Read("mail/ostr.ndx-bak"), "index v2");

  // A directory where the backup should go makes the first copy fail.
  dir.Write("ostr.adr", "book");
  ASSERT_EQ(::mkdir((dir / "ostr.adr-bak").c_str(), 0700), 0);
  EXPECT_EQ(store::BackupFile("ostr.adr"), 1);
  // With the copy beside the file blocked, the file lands in "Backups$" under its relative name.
  EXPECT_EQ(dir.Read("Backups$/ostr.adr"), "book");

  // A file that is not there has nothing to back up, and leaves no directories behind.
  EXPECT_EQ(store::BackupFile("mail/missing"), 0);
  EXPECT_FALSE(dir.Exists("Backups$/mail"));
}

TEST(ReadTextLine, CutsOversizeLinesWithOneWarningAndContinuesInsideThem) {
  ScriptedDialogs dialogs;
  // With a limit of 620, the 700 'a' come back as 619 characters, one less than the limit, with
  // one warning. The next call returns the remaining 81. The 619 'b' fit exactly, so no second box
  // appears.
  std::istringstream in(std::string(700, 'a') + "\nabc\r\n" + std::string(619, 'b') + "\nlast");
  std::string line;
  ASSERT_EQ(store::ReadTextLine(in, line, 620), 0);
  EXPECT_EQ(line.size(), 619u);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "ERROR");
  EXPECT_LE(dialogs.Boxes()[0].text.size(), 79u);
  // The warning must stay within 79 bytes and start with a newline, the warning words and the
  // first characters of the cut line.
  EXPECT_EQ(dialogs.Boxes()[0].text.rfind("\nWARNING: Oversize line encountered ... line truncated:\n   aaa", 0), 0u);

  ASSERT_EQ(store::ReadTextLine(in, line, 620), 0);
  EXPECT_EQ(line, std::string(81, 'a'));
  ASSERT_EQ(store::ReadTextLine(in, line, 620), 0);
  EXPECT_EQ(line, "abc");
  ASSERT_EQ(store::ReadTextLine(in, line, 620), 0);  // exactly at the limit: no warning
  EXPECT_EQ(line.size(), 619u);
  ASSERT_EQ(store::ReadTextLine(in, line, 620), 0);
  EXPECT_EQ(line, "last");
  // After the unterminated "last" came back with 0, the end of input gives 1.
  EXPECT_EQ(store::ReadTextLine(in, line, 620), 1);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
}

TEST(ReadFullLine, DropsEveryCrAndHasNoLimit) {
  // Every CR is dropped, even the one inside "a\rb", and the 6000-byte line comes back whole.
  std::istringstream in("abc\r\n\r\n" + std::string(6000, 'z') + "\na\rb\n");
  std::string line;
  std::vector<std::string> lines;
  while (store::ReadFullLine(in, line) == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "abc");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].size(), 6000u);
  EXPECT_EQ(lines[3], "ab");
}

TEST(TextHelpers, CopyCountTrimAndReplace) {
  std::string text = "begin 644 a\r\nM86)C\n" + std::string(100, 'x') + "\nend";
  std::string line;
  // Each call returns the position after the line it copied, and npos at the end. A line keeps its
  // "\n" but loses its CR. The 100 'x' are cut to 80 and the rest of that line is skipped, so
  // "end" comes next.
  std::size_t pos = store::CopyTextLine(line, 80, text);
  EXPECT_EQ(line, "begin 644 a\n");
  pos = store::CopyTextLine(line, 80, text, pos);
  EXPECT_EQ(line, "M86)C\n");
  pos = store::CopyTextLine(line, 80, text, pos);
  EXPECT_EQ(line, std::string(80, 'x') + "\n");
  pos = store::CopyTextLine(line, 80, text, pos);
  EXPECT_EQ(line, "end");
  EXPECT_EQ(store::CopyTextLine(line, 80, text, pos), std::string_view::npos);

  // An unterminated last line counts, so "a\nb" gives 2, like "a\nb\n".
  EXPECT_EQ(store::CountTextLines(""), 0);
  EXPECT_EQ(store::CountTextLines("a\nb\n"), 2);
  EXPECT_EQ(store::CountTextLines("a\nb"), 2);
  EXPECT_EQ(store::CountTextLines("\n\n\n"), 3);

  struct {
    std::string in, out;
  } trims[] = {{"a \t\r", "a"}, {" ", " "}, {"\t\t", "\t"}, {"x\xC3\xA9 ", "x\xC3\xA9"}, {"", ""}};
  for (auto& t : trims) {
    store::TrimTrailing(t.in);
    EXPECT_EQ(t.in, t.out);
  }
  EXPECT_EQ(store::ReplaceFileName("mail/ostr.ndx", "30E73210.RCV"), "mail/30E73210.RCV");
  EXPECT_EQ(store::ReplaceFileName("ostr.ndx", "x"), "x");
}

TEST(ShowProblem, TildeMakesAWarningAndTextsAreCutSafely) {
  ScriptedDialogs dialogs;
  // A leading '~' gives the title WARNING and is dropped from the text. The 500-byte argument is
  // cut to 79 bytes. The 120 bytes of two-byte characters are cut to 78, an even count, so no
  // character is split.
  store::ShowProblem("~Disk %s is full", "C:");
  store::ShowProblem("Cannot open %s", std::string(500, 'p').c_str());
  std::string accented;
  for (int i = 0; i < 60; ++i) accented += "\xC3\xA9";
  store::ShowProblem("%s", accented.c_str());
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "WARNING");
  EXPECT_EQ(boxes[0].text, "Disk C: is full");
  EXPECT_EQ(boxes[1].title, "ERROR");
  EXPECT_EQ(boxes[1].text.size(), 79u);
  EXPECT_EQ(boxes[2].text.size(), 78u);  // not half of a two-byte character
}

TEST(LocalTimeFormat, FollowsTheLocaleClock) {
  // In the "C" locale the clock is 24-hour. "%2H" and "%2M" pad to two digits, while "%1d" and
  // "%1I" print without padding.
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(store::LocalTimeFormat(), "%2H:%2M");
  std::tm when{};
  when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 5, when.tm_hour = 9, when.tm_min = 7, when.tm_wday = 6;
  EXPECT_EQ(store::FormatTime("%A, %B %1d %Y  " + store::LocalTimeFormat(), when), "Saturday, December 5 2026  09:07");
  EXPECT_EQ(store::FormatTime("%2I %2M %p", when), "09 07 AM");
  EXPECT_EQ(store::FormatTime("%1I:%M %p", when), "9:07 AM");
}

}  // namespace
