/*
 * Checks that DetachAttachments decodes each uuencoded block in a text into a target directory and
 * returns how many it wrote, with a summary on success. ScriptedDialogs records every message box
 * raised on the way and supplies queued answers. The cases cover several blocks, none at all, a
 * repeated name that needs an overwrite question, an unusable name, and thousands of unusable
 * names gathered into one report.
 */
#include "editor/DetachAttachments.h"

#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using editor::DetachAttachments;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

// Builds one attachment as it stands in a message: an introduction line, a "-- " line, a begin
// line with mode 666 and the given name, one data line, the backquote line for a zero-length line,
// and "end".
std::string Block(const std::string& name, const std::string& data) {
  return "\n\nUUEncoded file attachment follows...\n-- \nbegin 666 " + name + "\n" + data + "\n`\nend\n";
}

const std::string kAbc = "#86)C";  // "abc"
const std::string kXyz = "#>'EZ";  // "xyz"

TEST(DetachAttachments, MovesEveryAttachmentAndSummarises) {
  TempDir dir;
  ScriptedDialogs dialogs;
  // The target is a subdirectory given as a path, and the summary calls it "the Attached
  // directory".
  auto result = DetachAttachments("Hi\n" + Block("one", kAbc) + Block("two", kXyz), dir / "Attached");
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(dir.Read("Attached/one"), "abc");
  EXPECT_EQ(dir.Read("Attached/two"), "xyz");
  ASSERT_TRUE(result.summary);
  EXPECT_EQ(result.summary->title, "File Creation Successful!");
  // Names follow a blank line, one per line, in the order their blocks appear in the text.
  EXPECT_EQ(result.summary->text, "Moved 2 attachments into the Attached directory:\n\none\ntwo\n\n");
  // A successful detach raises no box; the summary goes back to the caller instead.
  EXPECT_TRUE(dialogs.Boxes().empty());

  auto single = DetachAttachments(Block("three", kAbc), dir / "Attached");
  // With a count of one the wording is singular: "attachment", not "attachments".
  EXPECT_EQ(single.summary->text, "Moved 1 attachment into the Attached directory:\n\nthree\n\n");
}

TEST(DetachAttachments, NothingToDetach) {
  TempDir dir;
  ScriptedDialogs dialogs;
  auto result = DetachAttachments("just text\n", dir / "Attached");
  EXPECT_EQ(result.count, 0);
  // An empty text gives no summary, and the only feedback is the single box below.
  EXPECT_FALSE(result.summary);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Unattaching File");
  EXPECT_EQ(dialogs.Boxes()[0].text, "No attachments found to unattach.");
}

TEST(DetachAttachments, SameNameTwiceAsksBeforeOverwriting) {
  const std::string text = Block("same", kAbc) + Block("same", kXyz);
  struct Case {
    int answer;
    std::string content;
    int count;
  };
  // One run per answer: Yes replaces the first file with the second block's bytes and counts both,
  // while No and Cancel keep the first file and count only it.
  for (const auto& c : std::vector<Case>{{kit::MBID_YES, "xyz", 2}, {kit::MBID_NO, "abc", 1},
                                          {kit::MBID_CANCEL, "abc", 1}}) {
    TempDir dir;
    ScriptedDialogs dialogs;
    dialogs.Answer(c.answer);
    auto result = DetachAttachments(text, dir.Path());
    EXPECT_EQ(dir.Read("same"), c.content) << c.answer;
    EXPECT_EQ(result.count, c.count) << c.answer;
    // Only the second block meets an existing file, so each run asks exactly one question.
    ASSERT_EQ(dialogs.Boxes().size(), 1u) << c.answer;
    EXPECT_EQ(dialogs.Boxes()[0].title, "File Exists!");
    EXPECT_EQ(dialogs.Boxes()[0].text,
              "UUDecoding target file \"" + dir.Path() + "/same\" already exists.  Would you like to overwrite?");
    EXPECT_EQ(dialogs.Boxes()[0].buttons, kit::MessageButtons::YesNoCancel);
  }
}

TEST(DetachAttachments, UnusableNameIsReportedAndTheRestGoesOn) {
  TempDir dir;
  ScriptedDialogs dialogs;
  // The ".." name is refused and reported with its status -2, and decoding still goes on with the
  // next block.
  auto result = DetachAttachments(Block("..", kAbc) + Block("good", kXyz), dir.Path());
  EXPECT_EQ(result.count, 1);
  EXPECT_EQ(dir.Read("good"), "xyz");
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Error -2 while uudecoding attached file");
  EXPECT_EQ(dialogs.Boxes()[0].title, "Unattaching File");
}

TEST(DetachAttachments, ThousandsOfUnusableNamesShowOneBoxWithTheCount) {
  TempDir dir;
  ScriptedDialogs dialogs;
  std::string text;
  // 3000 begin lines with an unusable name and no data, each failing on its own.
  for (int i = 0; i < 3000; ++i) text += "begin 666 ..\n";
  auto result = DetachAttachments(text + Block("good", kXyz), dir.Path());
  EXPECT_EQ(result.count, 1);
  EXPECT_EQ(dir.Read("good"), "xyz");
  // The failures are folded into one box holding the first error text and then the number of
  // blocks that failed, so there is not one box per failure.
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "Error -2 while uudecoding attached file\n\n3000 attachments could not be unattached.");
}

}  // namespace
