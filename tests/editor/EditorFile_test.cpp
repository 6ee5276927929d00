#include "editor/EditorFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/SkipOrFail.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace {

using editor::SectionRange;
using testing_support::TempDir;

std::string EveryByte(bool descending) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(descending ? 255 - i : i);
  return bytes;
}

// A template file whose first and last sections hold every byte value, and the range of the middle
// section's body.
struct TemplateFile {
  std::string before = "`first`\r\n" + EveryByte(false) + "\r\n";
  std::string header = "`middle`\n";
  std::string body = "Dear $to:\n$BODY\nRegards\n";
  std::string after = "`last`\n" + EveryByte(true) + "\nno line end";
  std::string Content() const { return before + header + body + after; }
  SectionRange Range() const {
    std::int64_t start = std::int64_t(before.size() + header.size());
    return {start, start + std::int64_t(body.size())};
  }
};

TEST(SectionSave, OnlyTheRangeChangesAndTheRestMoves) {
  TempDir dir;
  TemplateFile file;
  dir.Write("ostr.tf", file.Content());
  std::string loaded;
  ASSERT_EQ(editor::LoadFileSection(dir / "ostr.tf", file.Range(), loaded), 0);
  ASSERT_EQ(loaded, file.body);

  // Grown by 20 bytes.
  const std::string edited = "Dear $to:\n$BODY\nRegards\n" + std::string(20, 'x');
  ASSERT_EQ(editor::SaveFileSection(dir / "ostr.tf", file.Range(), loaded, edited), 0);
  const std::string saved = dir.Read("ostr.tf");
  EXPECT_EQ(saved.substr(0, std::size_t(file.Range().start)), file.before + file.header);
  EXPECT_EQ(saved.substr(std::size_t(file.Range().start), edited.size()), edited);
  EXPECT_EQ(saved.substr(std::size_t(file.Range().end) + 20), file.after);
  EXPECT_EQ(saved.size(), file.Content().size() + 20);
  // The backup holds the file as it was; the work file is gone.
  EXPECT_EQ(dir.Read("ostr.tf-bak"), file.Content());
  EXPECT_FALSE(dir.Exists(editor::kEditorWorkFile));

  // A section shrunk to nothing, then given text again: still nothing outside it changes.
  SectionRange grown{file.Range().start, file.Range().start + std::int64_t(edited.size())};
  ASSERT_EQ(editor::SaveFileSection(dir / "ostr.tf", grown, edited, ""), 0);
  EXPECT_EQ(dir.Read("ostr.tf"), file.before + file.header + file.after);
  SectionRange empty{file.Range().start, file.Range().start};
  ASSERT_EQ(editor::SaveFileSection(dir / "ostr.tf", empty, "", file.body), 0);
  EXPECT_EQ(dir.Read("ostr.tf"), file.Content());
}

TEST(SectionSave, ARangeThatNoLongerHoldsTheSectionIsNotWritten) {
  TempDir dir;
  TemplateFile file;
  dir.Write("ostr.tf", file.Content());
  // Another editor grew the first section: the middle one moved on.
  TemplateFile moved = file;
  moved.before = "`first`\r\none more line\n" + EveryByte(false) + "\r\n";
  dir.Write("ostr.tf", moved.Content());
  EXPECT_EQ(editor::SaveFileSection(dir / "ostr.tf", file.Range(), file.body, "changed\n"), editor::kSectionChanged);
  EXPECT_EQ(dir.Read("ostr.tf"), moved.Content());

  // It is found again by its name and its text, and saved there.
  SectionRange now;
  ASSERT_TRUE(editor::FindTemplateSection(dir / "ostr.tf", "middle", file.body, now));
  EXPECT_EQ(now, moved.Range());
  ASSERT_EQ(editor::SaveFileSection(dir / "ostr.tf", now, file.body, "changed\n"), 0);
  EXPECT_EQ(dir.Read("ostr.tf"), moved.before + moved.header + "changed\n" + moved.after);
  // A section whose text was changed elsewhere is not found: nobody's edit is overwritten.
  EXPECT_FALSE(editor::FindTemplateSection(dir / "ostr.tf", "middle", file.body, now));
  EXPECT_FALSE(editor::FindTemplateSection(dir / "ostr.tf", "nowhere", "", now));
}

TEST(SectionLoad, RangesOutsideTheFileAndFilesThatAreNotTextAreRefused) {
  TempDir dir;
  dir.Write("short", "12345");
  std::string bytes;
  EXPECT_EQ(editor::LoadFileSection(dir / "short", {2, 9}, bytes), EINVAL);
  EXPECT_EQ(editor::LoadFileSection(dir / "short", {4, 2}, bytes), EINVAL);
  EXPECT_EQ(editor::LoadFileSection(dir / "short", {-1, 2}, bytes), EINVAL);
  EXPECT_EQ(editor::LoadFileSection(dir / "missing", {0, 0}, bytes), ENOENT);
  ASSERT_EQ(editor::LoadFileSection(dir / "short", {1, 4}, bytes), 0);
  EXPECT_EQ(bytes, "234");
  EXPECT_EQ(editor::LoadEditorFile(dir.Path(), bytes), EISDIR);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(editor::LoadEditorFile(dir / "fifo", bytes), EINVAL);  // never blocks on a writer
}

TEST(WholeFileSave, BacksUpKeepsPermissionsAndLinksAndReportsFailure) {
  TempDir dir;
  dir.Write("notes.txt", "old text\r\n");
  ASSERT_EQ(::chmod((dir / "notes.txt").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("notes.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(editor::SaveEditorFile(dir / "link", "new text\r\n"), 0);
  EXPECT_EQ(dir.Read("notes.txt"), "new text\r\n");
  EXPECT_EQ(dir.Read("notes.txt-bak"), "old text\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "notes.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // A new file is private; a save into a missing directory reports its error.
  ASSERT_EQ(editor::SaveEditorFile(dir / "new.txt", "x"), 0);
  ASSERT_EQ(::stat((dir / "new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(editor::SaveEditorFile(dir / "no/such/dir.txt", "x"), ENOENT);
}

TEST(WholeFileSave, AFullDiskLeavesTheOldFile) {
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) SKIP_OR_FAIL(disk.SkipReason());
  const std::string path = disk.Path() + "/ostr.sig";
  ASSERT_EQ(editor::SaveEditorFile(path, "-- \nAnn\n"), 0);
  EXPECT_EQ(editor::SaveEditorFile(path, std::string(200 * 1024, 'a')), ENOSPC);
  std::string kept;
  ASSERT_EQ(editor::LoadEditorFile(path, kept), 0);
  EXPECT_EQ(kept, "-- \nAnn\n");
  EXPECT_FALSE(std::filesystem::exists(disk.Path() + "/" + editor::kEditorWorkFile));
  // The same for a section: the file is whole, the work file gone.
  EXPECT_EQ(editor::SaveFileSection(path, {4, 8}, "Ann\n", std::string(200 * 1024, 'b')), ENOSPC);
  ASSERT_EQ(editor::LoadEditorFile(path, kept), 0);
  EXPECT_EQ(kept, "-- \nAnn\n");
  EXPECT_FALSE(std::filesystem::exists(disk.Path() + "/" + editor::kEditorWorkFile));
}

}  // namespace
