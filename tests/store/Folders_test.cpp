/*
 * Tests the folder list and folder directories. LoadFolderList reads "folders.ndx" lines of
 * \x01-separated fields (description, tab text, directory, menu flag, new count) and sorts them,
 * while AppendFolder and SaveFolderList write them back with CRLF. The sort key and direction are
 * kept in a "SortSpec" extended attribute on that file. Further tests cover how
 * CreateFolderDirectory numbers new "F###" directories, what DeleteFolderFiles removes, and how
 * RebuildFolderIndex rescans a folder's messages.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "kit/ExtendedAttributes.h"
#include "store/FolderDirectory.h"
#include "store/FolderList.h"
#include "store/IndexLine.h"
#include "store/MailList.h"
#include "store/MessageCounter.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// Builds a line in field order description, tab text (the description plus " tab"), directory, Y/N
// flag and count.
std::string FolderLine(const std::string& description, const std::string& directory, const std::string& count = "0",
                       const std::string& flag = "N") {
  return description + "\x01" + description + " tab\x01" + directory + "\x01" + flag + "\x01" + count;
}

std::vector<std::string> Descriptions(const store::FolderList& list) {
  std::vector<std::string> out;
  for (const auto& e : list.entries) out.push_back(e.description);
  return out;
}

std::string Message(const std::string& subject) { return "From: ann\nSubject: " + subject + "\n\nHello\n"; }

TEST(FolderList, LinesReadBackWithTheirFields) {
  TempDir dir;
  // "short" has no \x01 and is dropped. The remaining lines sort case-insensitively (alpha, Bare,
  // Work), and their sequence numbers count only kept lines, so Bare is 2. "Bare" has just two
  // fields, so its directory, flag and count take their defaults.
  dir.Write("mail/folders.ndx", FolderLine("Work", "F007", "3", "Y") + "\r\n" + "short\r\n" +
                                    "Bare\x01tab" + "\r\n" + FolderLine("alpha", "F001") + "\n");
  auto list = store::LoadFolderList(dir / "mail/folders.ndx");
  EXPECT_TRUE(list->loaded);
  ASSERT_EQ(Descriptions(*list), (std::vector<std::string>{"alpha", "Bare", "Work"}));
  const store::FolderEntry& work = *list->entries.At(2);
  EXPECT_EQ(work.tabText, "Work tab");
  EXPECT_EQ(work.directory, "F007");
  EXPECT_TRUE(work.inMoveCopyMenus);
  EXPECT_EQ(work.newCount, 3);
  EXPECT_EQ(work.sequence, 1);
  EXPECT_EQ(work.lineText, FolderLine("Work", "F007", "3", "Y"));
  const store::FolderEntry& bare = *list->entries.At(1);
  EXPECT_EQ(bare.tabText, "tab");
  EXPECT_EQ(bare.directory, "");
  EXPECT_FALSE(bare.inMoveCopyMenus);
  EXPECT_EQ(bare.newCount, 0);
  EXPECT_EQ(bare.sequence, 2);

  // A missing file still yields a list, only an empty one.
  EXPECT_TRUE(store::LoadFolderList(dir / "mail/missing.ndx")->entries.Empty());
}

TEST(FolderList, SaveAppendAndNewCount) {
  TempDir dir;
  dir.Write("mail/folders.ndx", FolderLine("b", "F002") + "\r\n" + FolderLine("a", "F001") + "\r\n");
  auto list = store::LoadFolderList(dir / "mail/folders.ndx");
  auto entry = store::NewFolderEntry();
  // A new entry has five fields, all empty except the flag "N".
  EXPECT_EQ(entry->lineText, "\x01\x01\x01N\x01");
  // Inside a field, \x01 becomes a space and \r\n becomes two spaces, so the separators and line
  // ends stay unambiguous.
  store::UpdateFolderEntry(*entry, "c\x01line\r\nbreak", "C", true, "F003");
  EXPECT_EQ(entry->lineText, "c line  break\x01" "C\x01" "F003\x01Y\x01" "0");
  // Appending adds only the new line to the end of the file; the existing lines keep their
  // unsorted order (b before a).
  store::FolderEntry* added = store::AppendFolder(*list, std::move(entry));
  EXPECT_EQ(added->sequence, 3);
  EXPECT_EQ(dir.Read("mail/folders.ndx"), FolderLine("b", "F002") + "\r\n" + FolderLine("a", "F001") + "\r\n" +
                                              added->lineText + "\r\n");

  // A filter raises the count in memory only; opening the folder clears and saves it.
  store::AddToNewCount(*added, 2);
  // Only the in-memory line text changes; the file still has the count 0.
  EXPECT_EQ(added->lineText, "c line  break\x01" "C\x01" "F003\x01Y\x01" "2");
  EXPECT_EQ(dir.Read("mail/folders.ndx").find("Y\x01" "2"), std::string::npos);
  // Saving rewrites the whole file in the list's sorted order a, b, c.
  ASSERT_EQ(store::SaveFolderList(*list), 0);
  EXPECT_EQ(dir.Read("mail/folders.ndx"), FolderLine("a", "F001") + "\r\n" + FolderLine("b", "F002") + "\r\n" +
                                              added->lineText + "\r\n");
  // Clearing the count also saves it, so a reload reads 0.
  EXPECT_EQ(store::ClearNewCount(*list, *added), 0);
  EXPECT_EQ(store::LoadFolderList(dir / "mail/folders.ndx")->entries.At(2)->newCount, 0);

  // Editing keeps directory and count unless told otherwise.
  added->newCount = 4;
  // Leaving out the directory argument keeps F003, and the count 4 set directly is carried into
  // the line.
  store::UpdateFolderEntry(*added, "d", "D", false);
  EXPECT_EQ(added->lineText, "d\x01" "D\x01" "F003\x01N\x01" "4");

  list->path = dir / "gone/folders.ndx";
  // A path whose directory does not exist makes saving return -1.
  EXPECT_EQ(store::SaveFolderList(*list), -1);
}

// The counts are beta 5, Alpha 40, gamma 7, and the index times are Alpha 1000, gamma 2000, beta
// 3000. Direction 1 is ascending, so by count the order is beta, gamma, Alpha. kFolderNoSort keeps
// file order.
TEST(FolderList, ThreeKeysBothDirectionsAndTheSortAttribute) {
  TempDir dir;
  dir.Write("mail/folders.ndx",
            FolderLine("beta", "F001") + "\n" + FolderLine("Alpha", "F002") + "\n" + FolderLine("gamma", "F003") + "\n");
  struct Folder {
    const char* directory;
    long count;
    time_t modified;
  } folders[] = {{"F001", 5, 3000}, {"F002", 40, 1000}, {"F003", 7, 2000}};
  for (const auto& f : folders) {
    std::string index = dir / (std::string("mail/") + f.directory + "/folder.ndx");
    dir.Write(std::string("mail/") + f.directory + "/folder.ndx", "");
    // The entry count is read from each folder's index, and utime sets the time used by the
    // last-modified key.
    store::WriteMessageCtr(index, f.count);
    utimbuf times{f.modified, f.modified};
    ::utime(index.c_str(), &times);
  }
  auto list = store::LoadFolderList(dir / "mail/folders.ndx");
  struct Case {
    std::uint16_t key;
    std::uint16_t direction;
    std::vector<std::string> order;
  } cases[] = {
      {store::kFolderDescription, 1, {"Alpha", "beta", "gamma"}},
      {store::kFolderDescription, 0, {"gamma", "beta", "Alpha"}},
      {store::kFolderEntryCount, 1, {"beta", "gamma", "Alpha"}},
      {store::kFolderEntryCount, 0, {"Alpha", "gamma", "beta"}},
      {store::kFolderLastModified, 1, {"Alpha", "gamma", "beta"}},
      {store::kFolderLastModified, 0, {"beta", "gamma", "Alpha"}},
      {store::kFolderNoSort, 1, {"beta", "Alpha", "gamma"}},
  };
  for (const auto& c : cases) {
    list->sortSpec = {c.key, c.direction};
    // ResortFolderList returns the number of entries it sorted, 3 here.
    EXPECT_EQ(store::ResortFolderList(*list), 3);
    EXPECT_EQ(Descriptions(*list), c.order) << c.key << "/" << c.direction;
  }

  list->sortSpec = {store::kFolderEntryCount, 0};
  ASSERT_TRUE(store::WriteFolderSortSpec(*list));
  auto again = store::LoadFolderList(dir / "mail/folders.ndx");
  EXPECT_EQ(again->sortSpec, list->sortSpec);
  // A reload applies the stored spec, count descending: Alpha 40, gamma 7, beta 5.
  EXPECT_EQ(Descriptions(*again), (std::vector<std::string>{"Alpha", "gamma", "beta"}));
  // The attribute survives a save; one of another length is read as far as it goes.
  ASSERT_EQ(store::SaveFolderList(*again), 0);
  kit::ExtendedAttributes attributes(dir / "mail/folders.ndx");
  // The spec is stored as two 16-bit little-endian values, key 3 then direction 0.
  EXPECT_EQ(attributes.Read("SortSpec"), std::string("\x03\x00\x00\x00", 4));
  attributes.Write("SortSpec", std::string("\x02", 1));
  // With one byte only the key is read (2), and the direction keeps 1.
  EXPECT_EQ(store::LoadFolderList(dir / "mail/folders.ndx")->sortSpec, (store::FolderSortSpec{2, 1}));
  attributes.Write("SortSpec", std::string("\x01\x00\x00\x00\x09\x09", 6));
  // With six bytes the first four give {1, 0} and the rest is ignored.
  EXPECT_EQ(store::LoadFolderList(dir / "mail/folders.ndx")->sortSpec, (store::FolderSortSpec{1, 0}));
}

// The cases show the numbering: F005 alone gives F006 rather than F001, and F001, F002, F004 give
// the gap F003. Names without digits, plain files and names with an extension do not count.
TEST(CreateFolderDirectory, NumberingRule) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    long expected;
  } cases[] = {
      {"none", {}, 1},
      {"F001 F002", {"F001", "F002"}, 3},
      {"only F005", {"F005"}, 6},
      {"gap after the first", {"F001", "F002", "F004"}, 3},
      {"unnumbered names are skipped", {"Fabc", "F002"}, 3},
      {"files and names with an extension are no folders", {"F009.txt/", "F001", "F003.d"}, 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("mail/ostr.ndx", "");
    for (const auto& name : c.existing) {
      // A trailing "/" in a case marks a plain file of that name rather than a directory.
      if (name.back() == '/')
        dir.Write("mail/" + name.substr(0, name.size() - 1), "file");
      else
        ::mkdir((dir / ("mail/" + name)).c_str(), 0700);
    }
    auto entry = store::NewFolderEntry();
    store::UpdateFolderEntry(*entry, "Name", "Tab", true);
    long number = store::CreateFolderDirectory(*entry, dir / "mail");
    EXPECT_EQ(number, c.expected) << c.name;
    // "F%03ld" needs four characters plus the terminating NUL.
    char expected[8];
    std::snprintf(expected, sizeof expected, "F%03ld", c.expected);
    EXPECT_EQ(entry->directory, expected) << c.name;
    EXPECT_EQ(entry->description, "Name");
    EXPECT_TRUE(entry->inMoveCopyMenus);
    struct stat st{};
    EXPECT_EQ(::stat((dir / ("mail/" + std::string(expected))).c_str(), &st), 0) << c.name;
  }
}

TEST(CreateFolderDirectory, GivesUpAfterItsAttempts) {
  TempDir dir;
  ::mkdir((dir / "F001").c_str(), 0700);
  // One listed directory allows five attempts, F002 to F006; all are taken by files.
  for (const char* name : {"F002", "F003", "F004", "F005", "F006"}) dir.Write(name, "x");
  auto entry = store::NewFolderEntry();
  // After failing, CreateFolderDirectory returns -1 and leaves the directory field empty.
  EXPECT_EQ(store::CreateFolderDirectory(*entry, dir.Path()), -1);
  EXPECT_EQ(entry->directory, "");
}

TEST(CreateFolder, MakesDirectoryEmptyIndexAndSavesTheList) {
  TempDir dir;
  dir.Write("mail/folders.ndx", FolderLine("old", "F001") + "\r\n");
  ::mkdir((dir / "mail/F001").c_str(), 0700);
  auto list = store::LoadFolderList(dir / "mail/folders.ndx");
  auto entry = store::NewFolderEntry();
  store::UpdateFolderEntry(*entry, "new", "New", false);
  // F001 is taken, so F002 is created with an empty index. The saved list puts "new" before "old"
  // by sort order.
  store::FolderEntry* added = store::CreateFolder(*list, std::move(entry), dir / "mail");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->directory, "F002");
  EXPECT_EQ(dir.Read("mail/F002/folder.ndx"), "");
  EXPECT_EQ(dir.Read("mail/folders.ndx"),
            "new\x01New\x01" "F002\x01N\x01" "0\r\n" + FolderLine("old", "F001") + "\r\n");
  EXPECT_EQ(store::LoadMailList(dir / "mail/F002/folder.ndx")->entries.Count(), 0u);
}

// F001 loses its index, backup and message files, including the lower-case ".out", and then its
// now empty directory. F002 keeps "notes.txt", so only its index and message go and the directory
// stays.
TEST(DeleteFolderFiles, RemovesIndexesAndMessagesAndOnlyAnEmptyDirectory) {
  TempDir dir;
  dir.WriteAll({{"mail/F001/folder.ndx", "x"},
                {"mail/F001/folder.ndx-bak", "x"},
                {"mail/F001/30E70001.RCV", "m"},
                {"mail/F001/30E70002.out", "m"},
                {"mail/F002/folder.ndx", "x"},
                {"mail/F002/30E70003.RCV", "m"},
                {"mail/F002/notes.txt", "mine"},
                {"mail/30E70009.RCV", "inbox"}});
  auto entry = store::NewFolderEntry();
  store::UpdateFolderEntry(*entry, "a", "a", false, "F001");
  store::DeleteFolderFiles(*entry, dir / "mail");
  EXPECT_FALSE(dir.Exists("mail/F001"));

  store::UpdateFolderEntry(*entry, "b", "b", false, "F002");
  store::DeleteFolderFiles(*entry, dir / "mail");
  EXPECT_TRUE(dir.Exists("mail/F002/notes.txt"));
  EXPECT_FALSE(dir.Exists("mail/F002/folder.ndx"));
  EXPECT_FALSE(dir.Exists("mail/F002/30E70003.RCV"));

  // No directory, or one a damaged "folders.ndx" points outside the user's directory: nothing goes.
  for (const char* directory : {"", ".", "..", "../mail"}) {
    store::UpdateFolderEntry(*entry, "c", "c", false, directory);
    store::DeleteFolderFiles(*entry, dir / "mail/F002");
  }
  // The inbox message one level up is still there after the out-of-range entries.
  EXPECT_EQ(dir.Read("mail/30E70009.RCV"), "inbox");
}

// The old index marked message one as read; the rebuilt one has both lines with the status built
// fresh, a counter of 2, no backup left, and "notes.txt" skipped.
TEST(RebuildFolderIndex, BlanksEveryStatusAndCounts) {
  TempDir dir;
  dir.WriteAll({{"mail/F001/30E70001.RCV", Message("one")},
                {"mail/F001/30E70002.OUT", Message("two")},
                {"mail/F001/notes.txt", "not mail"}});
  std::string line1, line2, p1 = "x/30E70001.RCV", p2 = "x/30E70002.OUT";
  store::BuildIndexLine(Message("one"), line1, p1);
  store::BuildIndexLine(Message("two"), line2, p2);
  std::string read = line1;
  read[store::kStatusColumn] = 'Y';
  dir.Write("mail/F001/folder.ndx", read + "\r\n");
  auto entry = store::NewFolderEntry();
  store::UpdateFolderEntry(*entry, "a", "a", false, "F001");

  ASSERT_EQ(store::RebuildFolderIndex(*entry, dir / "mail"), 0);
  EXPECT_EQ(dir.Read("mail/F001/folder.ndx"), line1 + "\r\n" + line2 + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(dir / "mail/F001/folder.ndx"), 2);
  EXPECT_FALSE(dir.Exists("mail/F001/folder.ndx-bak"));
}

}  // namespace
