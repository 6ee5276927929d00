#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/AtomicFile.h"
#include "store/FolderDirectory.h"
#include "store/FolderEntry.h"
#include "store/IndexLine.h"
#include "store/LineAppend.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "store/MessageCounter.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

std::string Name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "30E7%04X.RCV", unsigned(n));
  return name;
}

std::string Message(int n) {
  return "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: ann@example.org\nSubject: message " + std::to_string(n) +
         "\n\nHello\n";
}

std::string LineFor(int n) {
  std::string line, path = "mail/" + Name(n);
  store::BuildIndexLine(Message(n), line, path);
  return line;
}

// How often each message 0..count-1 is listed in the index (others are ignored).
std::vector<int> Listed(const std::string& index, int count) {
  std::vector<int> times(std::size_t(count), 0);
  const auto list = store::LoadMailList(index);
  for (const auto& entry : list->entries)
    for (int n = 0; n < count; ++n)
      if (entry.fileName() == Name(n)) ++times[std::size_t(n)];
  return times;
}

// The index as a view holds it (loaded once) while the retrieval thread appends lines and posts
// each entry afterwards: a save never drops a line on disk, whether its entry has arrived or not,
// and never lists one twice.
TEST(IndexWriters, ASaveKeepsLinesAppendedMeanwhileWhetherTheirEntryArrivedOrNot) {
  TempDir dir;
  const std::string index = dir / "mail/ostr.ndx";
  dir.Write("mail/ostr.ndx", LineFor(0) + "\r\n");
  constexpr int kAppended = 150;
  std::mutex postedLock;
  std::vector<std::string> posted;
  std::atomic<bool> done{false};
  std::thread retrieval([&] {
    for (int n = 1; n <= kAppended; ++n) {
      EXPECT_EQ(store::AppendLineDurably(index, LineFor(n)), 0);
      std::lock_guard lock(postedLock);
      if (n % 2) posted.push_back(LineFor(n));  // the others' posts never arrive (the view was busy, then gone)
    }
    done = true;
  });
  auto list = store::LoadMailList(index);
  for (int saves = 0; !done || saves < 3; ++saves) {
    {
      std::lock_guard lock(postedLock);
      for (const auto& line : posted) list->entries.Add(store::ParseIndexLine(line, 0));
      posted.clear();
    }
    store::MailEntry* first = store::FindMailEntry(*list, Name(0));
    if (first) first->SetStatus(saves % 2 ? 'Y' : 'N');
    EXPECT_EQ(store::SaveMailList(*list), 0);
  }
  retrieval.join();
  ASSERT_EQ(store::SaveMailList(*list), 0);
  EXPECT_EQ(Listed(index, kAppended + 1), std::vector<int>(kAppended + 1, 1));
  EXPECT_EQ(store::ReadMessageCtr(index), kAppended + 1);
}

// What a save keeps of the file beside the list: lines appended since (not those of entries taken
// out of the list), every unknown line of a file another writer replaced, and nothing of a file the
// list never read.
TEST(IndexWriters, ASaveKeepsWhatOthersWroteButNotWhatTheListTookOut) {
  TempDir dir;
  const std::string index = dir / "mail/ostr.ndx";
  dir.Write("mail/ostr.ndx", LineFor(0) + "\r\n" + LineFor(1) + "\r\n");
  dir.Write("mail/" + Name(2), Message(2));
  auto list = store::LoadMailList(index);

  // Appended and arrived, then deleted by the user: the save drops it.
  ASSERT_EQ(store::AppendLineDurably(index, LineFor(2)), 0);
  list->entries.Add(store::ParseIndexLine(LineFor(2), 0));
  ASSERT_EQ(store::RemoveMailEntry(*list, store::FindMailEntry(*list, Name(2))), 0);
  ASSERT_EQ(store::SaveMailList(*list), 0);
  EXPECT_EQ(Listed(index, 4), (std::vector<int>{1, 1, 0, 0}));

  // Deleted from the list while another writer's line for the same file was waiting: not brought back.
  ASSERT_EQ(store::RemoveMailEntry(*list, store::FindMailEntry(*list, Name(1))), 0);
  ASSERT_EQ(store::AppendLineDurably(index, LineFor(1)), 0);
  ASSERT_EQ(store::SaveMailList(*list), 0);
  EXPECT_EQ(Listed(index, 4), (std::vector<int>{1, 0, 0, 0}));

  // Replaced meanwhile (a rebuild elsewhere): its lines the list does not know stay.
  ASSERT_EQ(kit::WriteFileAtomically(index, LineFor(3) + "\r\n" + LineFor(0) + "\r\n"), 0);
  ASSERT_EQ(store::SaveMailList(*list), 0);
  EXPECT_EQ(Listed(index, 4), (std::vector<int>{1, 0, 0, 1}));

  // A list that never read its file replaces it.
  store::MailList fresh;
  fresh.path = index;
  fresh.entries.Add(store::ParseIndexLine(LineFor(2), 0));
  ASSERT_EQ(store::SaveMailList(fresh), 0);
  EXPECT_EQ(Listed(index, 4), (std::vector<int>{0, 0, 1, 0}));
}

// A filter files messages into a folder while the user rebuilds that folder's index. After each
// filing every message filed so far is listed exactly once: a rebuild never loses a line appended
// while it ran, nor lists a copy whose line then follows.
TEST(IndexWriters, FolderRebuildsWhileAFilterFilesListEachMessageOnce) {
  TempDir dir;
  const std::string user = dir / "mail";
  dir.Write("mail/F001/folder.ndx", "");
  const std::string folderIndex = user + "/F001/folder.ndx";
  store::FolderEntry folder;
  folder.directory = "F001";
  constexpr int kFiled = 120;
  for (int n = 0; n < kFiled; ++n) dir.Write("mail/" + Name(n), Message(n));
  std::atomic<bool> done{false};
  std::thread rebuilds([&] {
    while (!done) EXPECT_EQ(store::RebuildFolderIndex(folder, user), 0);
  });
  int wrong = 0;
  for (int n = 0; n < kFiled; ++n) {
    EXPECT_EQ(store::CopyMessageToFolder(*store::ParseIndexLine(LineFor(n), 0), dir / "mail/ostr.ndx", user, "F001"), 1);
    std::vector<int> expected(std::size_t(kFiled), 0);
    std::fill(expected.begin(), expected.begin() + n + 1, 1);
    if (Listed(folderIndex, kFiled) != expected) ++wrong;
  }
  done = true;
  rebuilds.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
