/*
 * Checks SaveMessagesAsText. It writes message files one after another into one text file, either
 * appending to it or replacing it, and can put a line of 70 dashes and a blank line before each
 * message.
 */
#include "shell/SaveAsText.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

TEST(SaveMessagesAsText, AppendsWithDashedLinesOrReplaces) {
  testing_support::TempDir dir;
  dir.Write("a.rcv", "A\r\n");
  dir.Write("b.rcv", "");
  dir.Write("out.txt", "old\n");
  std::vector<std::string> paths = {dir / "a.rcv", dir / "b.rcv", dir / "missing.rcv"};
  ASSERT_TRUE(shell::SaveMessagesAsText(dir / "out.txt", paths, shell::TextFileMode::Append,
                                        shell::TextSeparator::DashedLine));
  std::string dashes(70, '-');
  // The empty and the missing message still get their separators, and a.rcv's CR LF ending is
  // copied unchanged.
  EXPECT_EQ(dir.Read("out.txt"), "old\n" + dashes + "\n\nA\r\n" + dashes + "\n\n" + dashes + "\n\n");
  ASSERT_TRUE(shell::SaveMessagesAsText(dir / "out.txt", {dir / "a.rcv"}, shell::TextFileMode::Replace,
                                        shell::TextSeparator::None));
  EXPECT_EQ(dir.Read("out.txt"), "A\r\n");
  // A target inside a directory that does not exist returns false.
  EXPECT_FALSE(shell::SaveMessagesAsText(dir / "no/such/dir.txt", paths, shell::TextFileMode::Replace,
                                         shell::TextSeparator::None));
}

}  // namespace
