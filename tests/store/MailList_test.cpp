/*
 * Tests the index file of a mail directory and the operations on it: load, sort, reload, save,
 * append, remove, rebuild and copy to a folder. They also cover the message counter kept beside
 * the file. Message, LineFor and Inbox make message files whose index lines are known in advance,
 * so file contents can be compared byte for byte. Each test works in its own TempDir. The
 * full-disk test needs a small tmpfs and is skipped without one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AtomicFile.h"
#include "kit/ExtendedAttributes.h"
#include "store/IndexLine.h"
#include "store/MailList.h"
#include "store/MailMessage.h"
#include "store/MessageCounter.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

using testing_support::SmallTmpfs;
using testing_support::TempDir;

namespace {

// A message file and the index line this program makes for it.
std::string Message(const std::string& subject, const std::string& from = "ann@example.org") {
  // Date and To are fixed, so two lines differ only in file name, subject and status.
  return "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: " + from + "\nSubject: " + subject + "\nTo: me\n\nHello\n";
}

// The status column is overwritten so expected files can carry marks such as 'R' or 'Y'.
std::string LineFor(const std::string& name, const std::string& subject, char status = ' ') {
  std::string line, path = "mail/" + name;
  store::BuildIndexLine(Message(subject), line, path);
  line[store::kStatusColumn] = status;
  return line;
}

// A user directory with message files and an index listing them, from a table.
struct Inbox {
  TempDir dir;
  // dir is declared before index, so it is built first and the path can be taken from it.
  std::string index = dir / "mail/ostr.ndx";

  explicit Inbox(std::initializer_list<std::pair<std::string, std::string>> files, const std::string& extra = "") {
    std::string content;
    for (const auto& [name, subject] : files) {
      dir.Write("mail/" + name, Message(subject));
      // Each line is put in front of the earlier ones, so the file lists the table's last entry
      // first.
      content = LineFor(name, subject) + "\r\n" + content;
    }
    dir.Write("mail/ostr.ndx", content + extra);
  }
};

std::vector<std::string> Names(const store::MailList& list) {
  std::vector<std::string> names;
  for (const auto& e : list.entries) names.push_back(e.fileName());
  return names;
}

TEST(LoadMailList, ReadsLinesNewestFirstAndSkipsShortOnes) {
  Inbox inbox({{"30E70001.RCV", "one"}, {"30E70002.RCV", "two"}}, std::string(83, 'x') + "\r\n\r\n");
  // Written oldest first on purpose: the default order puts the newest first.
  inbox.dir.Write("mail/ostr.ndx", LineFor("30E70001.RCV", "one") + "\r\n" + std::string(83, ' ') + "\r\n" +
                                       LineFor("30E70002.RCV", "two") + "\n");
  auto list = store::LoadMailList(inbox.index);
  EXPECT_TRUE(list->loaded);
  EXPECT_EQ(list->sortSpec, store::SortSpec{});
  // The list comes back in the reverse of file order. The 83-character line, which has no fields
  // beyond the fixed part, is skipped.
  ASSERT_EQ(Names(*list), (std::vector<std::string>{"30E70002.RCV", "30E70001.RCV"}));
  EXPECT_EQ(list->entries.At(0)->sequence(), 2);  // the 83-character line is not counted
  EXPECT_EQ(list->entries.At(0)->subject(), "two");
  // The CR of the CR LF line end is stripped from the stored text.
  EXPECT_EQ(list->entries.At(1)->lineText().back(), 'e');  // no CR kept

  // An empty path, a missing file and a directory each give a loaded, empty list.
  for (const std::string& path : {std::string(), inbox.dir / "mail/missing.ndx", inbox.dir / "mail"}) {
    auto empty = store::LoadMailList(path);
    EXPECT_TRUE(empty->loaded);
    EXPECT_TRUE(empty->entries.Empty());
  }
}

TEST(LoadMailList, OrderComesFromTheSortSpecAttributeAndSurvivesReload) {
  Inbox inbox({{"30E70001.RCV", "b"}, {"30E70002.RCV", "a"}, {"30E70003.RCV", "c"}});
  store::SortSpec bySubject;
  bySubject.key = {store::kSortSubject, store::kNoSort, store::kNoSort};
  bySubject.direction = {store::kAscending, store::kAscending, store::kAscending};
  {
    auto list = store::LoadMailList(inbox.index);
    list->sortSpec = bySubject;
    // ResortMailList returns the entry count. Subjects b, a, c sort ascending to a, b, c, which
    // gives 0002, 0001, 0003.
    EXPECT_EQ(store::ResortMailList(*list), 3);
    EXPECT_EQ(list->entries.At(0)->subject(), "a");
    ASSERT_TRUE(store::WriteSortSpec(*list));
  }
  auto list = store::LoadMailList(inbox.index);
  // The sort spec written by WriteSortSpec is read back by a fresh load, which then applies the
  // stored order.
  EXPECT_EQ(list->sortSpec, bySubject);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"30E70002.RCV", "30E70001.RCV", "30E70003.RCV"}));

  inbox.dir.Write("mail/ostr.ndx", LineFor("30E70009.RCV", "0"));
  // A reload takes the new file contents but keeps the list's sort spec.
  store::ReloadMailList(*list);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"30E70009.RCV"}));
  EXPECT_EQ(list->sortSpec, bySubject);
}

TEST(SaveMailList, WritesNaturalOrderNewestFirstWithCounterAndKeepsAttributes) {
  Inbox inbox({{"30E70001.RCV", "b"}, {"30E70002.RCV", "a"}});
  auto list = store::LoadMailList(inbox.index);
  list->sortSpec.key = {store::kSortSubject, store::kNoSort, store::kNoSort};
  list->sortSpec.direction = {store::kAscending, store::kAscending, store::kAscending};
  store::ResortMailList(*list);
  store::WriteSortSpec(*list);
  // FindMailEntry matches the file name regardless of case.
  store::MarkReplied(*store::FindMailEntry(*list, "30e70001.rcv"));

  ASSERT_EQ(store::SaveMailList(*list), 0);
  // The file holds both lines with the 'R' mark, and the counter is set to the entry count.
  EXPECT_EQ(inbox.dir.Read("mail/ostr.ndx"),
            LineFor("30E70002.RCV", "a") + "\r\n" + LineFor("30E70001.RCV", "b", 'R') + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(inbox.index), 2);
  // The sort spec is still readable from the file after the save.
  EXPECT_EQ(store::LoadMailList(inbox.index)->sortSpec, list->sortSpec);

  // Not writable: -1, and neither the file nor the list changes.
  list->path = inbox.dir / "gone/ostr.ndx";
  // A path whose directory is missing makes the save return -1, and the entries stay as they were.
  EXPECT_EQ(store::SaveMailList(*list), -1);
  EXPECT_EQ(list->entries.Count(), 2u);
}

TEST(SaveMailList, AFullDiskLeavesTheOldIndexWhole) {
  SmallTmpfs disk("64k");
  // Without a small tmpfs the test is skipped instead of filling a real disk.
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  std::string index = disk.Path() + "/ostr.ndx";
  auto list = store::LoadMailList(index);
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.RCV", 0x30E70000 + i);
    list->entries.Add(store::ParseIndexLine(LineFor(name, std::string(100, 'x')), i + 1));
  }
  ASSERT_EQ(store::SaveMailList(*list), 0);
  std::string before;
  ASSERT_TRUE(kit::ReadWholeFile(index, before));
  // Fill the disk, then try to save a bigger list.
  int fd = ::open((disk.Path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
  std::string block(4096, 'f');
  // Writes blocks until write fails, leaving the filesystem full.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  for (int i = 40; i < 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.RCV", 0x30E70000 + i);
    list->entries.Add(store::ParseIndexLine(LineFor(name, std::string(100, 'y')), i + 1));
  }
  // The save of 400 entries fails with -1. The old file is kept byte for byte and the counter
  // stays at 40.
  EXPECT_EQ(store::SaveMailList(*list), -1);
  std::string after;
  ASSERT_TRUE(kit::ReadWholeFile(index, after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(store::ReadMessageCtr(index), 40);
}

TEST(AppendMailEntry, AppendsOneLineAndCounts) {
  Inbox inbox({{"30E70001.RCV", "one"}});
  auto list = store::LoadMailList(inbox.index);
  // With the counter at 1 the appended entry is numbered 2, and afterwards the counter reads 2.
  store::WriteMessageCtr(inbox.index, 1);
  store::MailMessage message = store::MailMessage::FromText(Message("two"));
  store::MailEntry* entry = store::AppendMailEntry(*list, message, inbox.dir / "mail/30E70002.RCV");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->sequence(), 2);
  EXPECT_EQ(entry->subject(), "two");
  // The new entry goes to the front of the list, while its line goes to the end of the file with
  // CR LF.
  EXPECT_EQ(list->entries.At(0), entry);
  EXPECT_EQ(inbox.dir.Read("mail/ostr.ndx"),
            LineFor("30E70001.RCV", "one") + "\r\n" + LineFor("30E70002.RCV", "two") + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(inbox.index), 2);

  // A torn last line (a crash in an earlier append) does not swallow the next one.
  inbox.dir.Write("mail/ostr.ndx", inbox.dir.Read("mail/ostr.ndx") + "torn");
  // The line after the unterminated "torn" still lands on a line of its own. "torn" is shorter
  // than the fixed part and is skipped on reload.
  ASSERT_NE(store::AppendMailEntry(*list, message, inbox.dir / "mail/30E70003.RCV"), nullptr);
  store::ReloadMailList(*list);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"30E70003.RCV", "30E70002.RCV", "30E70001.RCV"}));

  // An index that cannot be appended to: no entry, nothing added in memory.
  list->path = inbox.dir / "gone/ostr.ndx";
  // When the append fails the result is nullptr and the list keeps its 3 entries.
  EXPECT_EQ(store::AppendMailEntry(*list, message, inbox.dir / "mail/30E70004.RCV"), nullptr);
  EXPECT_EQ(list->entries.Count(), 3u);
}

TEST(RemoveMailEntry, DeletesTheMessageFileAndTheEntry) {
  Inbox inbox({{"30E70001.RCV", "one"}, {"30E70002.RCV", "two"}});
  auto list = store::LoadMailList(inbox.index);
  store::MailEntry* entry = store::FindMailEntry(*list, "30e70001.RCV");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(store::FindMailEntry(*list, "30E70009.RCV"), nullptr);
  auto foreign = store::ParseIndexLine(LineFor("30E70002.RCV", "two"), 1);
  // An entry that is not in the list is refused with -1, even though its file name matches one
  // that is.
  EXPECT_EQ(store::RemoveMailEntry(*list, foreign.get()), -1);
  EXPECT_EQ(store::RemoveMailEntry(*list, entry), 0);
  EXPECT_FALSE(inbox.dir.Exists("mail/30E70001.RCV"));
  EXPECT_TRUE(inbox.dir.Exists("mail/30E70002.RCV"));
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"30E70002.RCV"}));
  // The index is rewritten by the next save, not here.
  EXPECT_NE(inbox.dir.Read("mail/ostr.ndx").find("30E70001"), std::string::npos);
}

// The name columns hold "../preci ndx", which parses as "../preci.ndx". Removal still returns 0,
// and the file outside the mail directory keeps its text.
TEST(RemoveMailEntry, ANameFromADamagedIndexNeverLeavesTheDirectory) {
  Inbox inbox({}, "");
  inbox.dir.Write("precious.ndx", "keep");
  std::string line = LineFor("x.RCV", "s");
  line.replace(store::kNameColumn, 12, "../preci ndx");
  inbox.dir.Write("mail/ostr.ndx", line);
  auto list = store::LoadMailList(inbox.index);
  ASSERT_EQ(list->entries.Count(), 1u);
  EXPECT_EQ(list->entries.At(0)->fileName(), "../preci.ndx");
  EXPECT_EQ(store::RemoveMailEntry(*list, list->entries.At(0)), 0);
  EXPECT_EQ(inbox.dir.Read("precious.ndx"), "keep");
}

TEST(RebuildMailList, KeepsMarksOfKnownFilesAndBacksUpFirst) {
  Inbox inbox({{"30E70001.RCV", "one"}, {"30E70002.RCV", "two"}});
  inbox.dir.Write("mail/30E70003.rcv", Message("three"));
  inbox.dir.Write("mail/30E70004.OUT", Message("outgoing"));
  auto list = store::LoadMailList(inbox.index);
  store::MarkReplied(*store::FindMailEntry(*list, "30E70001.RCV"));
  std::string before = inbox.dir.Read("mail/ostr.ndx");

  // The mark from the list in memory carries over to 0001 though it was never saved. The file is
  // copied to "-bak" before being rewritten.
  ASSERT_EQ(store::RebuildMailList(*list, store::kRebuildReceived), 0);
  EXPECT_EQ(inbox.dir.Read("mail/ostr.ndx-bak"), before);
  // Received files are listed whatever the case of their extension, in name order, and the .OUT
  // file is left out.
  EXPECT_EQ(inbox.dir.Read("mail/ostr.ndx"), LineFor("30E70001.RCV", "one", 'R') + "\r\n" +
                                                 LineFor("30E70002.RCV", "two") + "\r\n" +
                                                 LineFor("30E70003.rcv", "three") + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(inbox.index), 3);
}

TEST(RebuildMailList, FilesAKilledCheckLeftUnindexedAreNotListedTwice) {
  Inbox inbox({{"30E70001.RCV", "one"}});
  inbox.dir.Write("mail/30E70002.RCV", Message("two, put here by hand"));
  // Named by a check killed before their index lines were safe; fetched again since.
  inbox.dir.Write("mail/30E70003.RCV", Message("three"));
  inbox.dir.Write("mail/30E70004.RCV", Message("three"));
  // ostr.pnd names the index and the files of an interrupted check. 0001 is already indexed and
  // stays. 0003 is unindexed and was fetched again as 0004, so it is deleted. 0002 is not in the
  // list and is indexed.
  inbox.dir.Write("mail/ostr.pnd", "ostr.ndx\n30E70001.RCV\n30E70003.RCV\n");
  auto list = store::LoadMailList(inbox.index);
  ASSERT_EQ(store::RebuildMailList(*list, store::kRebuildReceived), 0);
  EXPECT_EQ(inbox.dir.Read("mail/ostr.ndx"), LineFor("30E70001.RCV", "one") + "\r\n" +
                                                 LineFor("30E70002.RCV", "two, put here by hand") + "\r\n" +
                                                 LineFor("30E70004.RCV", "three") + "\r\n");
  EXPECT_FALSE(inbox.dir.Exists("mail/30E70003.RCV"));
  // The pending list is removed once the rebuild has handled it.
  EXPECT_FALSE(inbox.dir.Exists("mail/ostr.pnd"));
}

TEST(RebuildMailList, TheOutboxIndexIsNoMessageOfItsOwn) {
  TempDir dir;
  dir.Write("mail/30E70004.OUT", Message("outgoing"));
  dir.Write("mail/30E70005.out", Message("another"));
  dir.Write("mail/ostr.out", "");
  auto list = store::LoadMailList(dir / "mail/ostr.out");
  // Both spellings of the .OUT extension are listed, but the index ostr.out itself is not, and the
  // counter reads 2.
  ASSERT_EQ(store::RebuildMailList(*list, store::kRebuildOutgoing), 0);
  store::ReloadMailList(*list);
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"30E70005.out", "30E70004.OUT"}));
  EXPECT_EQ(store::ReadMessageCtr(dir / "mail/ostr.out"), 2);
}

TEST(CopyMessageToFolder, CopiesAppendsAndCounts) {
  Inbox inbox({{"30E70001.RCV", "one"}});
  inbox.dir.Write("mail/F001/folder.ndx", "");
  auto list = store::LoadMailList(inbox.index);
  store::MailEntry& entry = *list->entries.At(0);
  store::MarkRead(entry);
  const std::string user = inbox.dir / "mail";

  // A copy returns 1. The message file goes into the folder, and the line with its current 'Y'
  // mark is appended to the folder index. The folder counter is raised, and the original message
  // stays.
  ASSERT_EQ(store::CopyMessageToFolder(entry, inbox.index, user, "F001"), 1);
  EXPECT_EQ(inbox.dir.Read("mail/F001/30E70001.RCV"), Message("one"));
  EXPECT_EQ(inbox.dir.Read("mail/F001/folder.ndx"), LineFor("30E70001.RCV", "one", 'Y') + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(user + "/F001/folder.ndx"), 1);
  EXPECT_TRUE(inbox.dir.Exists("mail/30E70001.RCV"));

  // A second copy meets the file already there: nothing changes.
  inbox.dir.Write("mail/F001/30E70001.RCV", "other");
  // When the target file exists the copy returns 0 and changes neither the file, the folder index
  // nor its counter.
  EXPECT_EQ(store::CopyMessageToFolder(entry, inbox.index, user, "F001"), 0);
  EXPECT_EQ(inbox.dir.Read("mail/F001/30E70001.RCV"), "other");
  EXPECT_EQ(inbox.dir.Read("mail/F001/folder.ndx"), LineFor("30E70001.RCV", "one", 'Y') + "\r\n");
  EXPECT_EQ(store::ReadMessageCtr(user + "/F001/folder.ndx"), 1);
  // A folder name that leads out of the user directory is refused with 0.
  EXPECT_EQ(store::CopyMessageToFolder(entry, inbox.index, user, "../mail"), 0);

  // A folder index that cannot be appended to takes the copy back.
  ::mkdir((user + "/F002").c_str(), 0700);
  ::mkdir((user + "/F002/folder.ndx").c_str(), 0700);
  // The result is -1 and the copied message file is removed again.
  EXPECT_EQ(store::CopyMessageToFolder(entry, inbox.index, user, "F002"), -1);
  EXPECT_FALSE(inbox.dir.Exists("mail/F002/30E70001.RCV"));
}

TEST(MessageCounter, AttributeOfAnyLengthReadsSafely) {
  TempDir dir;
  dir.Write("folder.ndx", "");
  const std::string index = dir / "folder.ndx";
  // A missing counter reads 0. AddToMessageCtr returns the new value, which can go below zero: 5 -
  // 7 = -2.
  EXPECT_EQ(store::ReadMessageCtr(index), 0);
  EXPECT_EQ(store::AddToMessageCtr(index, 5), 5);
  EXPECT_EQ(store::AddToMessageCtr(index, -7), -2);
  kit::ExtendedAttributes attributes(index);
  attributes.Write("MessageCtr", std::string("\x07\x01\x00\x00\xff\xff\xff", 7));
  // 0x107 is the first four bytes read low byte first; the last three are ignored.
  EXPECT_EQ(store::ReadMessageCtr(index), 0x107);
  attributes.Write("MessageCtr", std::string("\x09", 1));
  // A one-byte attribute is read as that byte alone, so it gives 9.
  EXPECT_EQ(store::ReadMessageCtr(index), 9);
  // Writing the counter of a file that does not exist returns false.
  EXPECT_FALSE(store::WriteMessageCtr(dir / "missing.ndx", 1));
}

}  // namespace
