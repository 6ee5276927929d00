/*
 * Tests how address book entries are parsed, ordered, found by alias, and loaded and saved. An
 * entry is a backslash-separated line of name, address, popup flag and alias, and its notes follow
 * as a block introduced by a 0x01 byte and a count. The file tests work in temporary directories.
 * They check the exact saved bytes, the -bak backup, the return of 0 or -1, and which files are
 * left behind. The full-disk case needs a small tmpfs and is skipped when one cannot be mounted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addressing/AddressBook.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace {

using addressing::AddressBook;
using addressing::ClearFirst;
using addressing::MailAddress;
using addressing::Popup;
using testing_support::TempDir;

// Full names in the book's iteration order, which the tests compare as the sort order.
std::vector<std::string> Names(const AddressBook& book) {
  std::vector<std::string> names;
  for (const MailAddress& entry : book) names.push_back(entry.FullName());
  return names;
}

TEST(MailAddress, StoredLineSplitsAtTheFirstThreeBackslashes) {
  struct Case {
    const char* name;
    const char* line;
    const char* fullName;
    const char* address;
    Popup popup;
    const char* alias;
    const char* written;
  } cases[] = {
      {"no backslash", "Only Text", "Only Text", "Only Text", Popup::Off, "", "Only Text\\Only Text\\N\\"},
      {"one backslash", "Name\\a@b.example", "Name", "a@b.example", Popup::Off, "", "Name\\a@b.example\\N\\"},
      {"flag folded", "Name\\a@b\\y", "Name", "a@b", Popup::On, "", "Name\\a@b\\Y\\"},
      {"alias keeps backslashes", "Name\\a@b\\Yes\\al\\ias", "Name", "a@b", Popup::On, "al\\ias", "Name\\a@b\\Y\\al\\ias"},
      {"empty flag", "Name\\a@b\\\\alias", "Name", "a@b", Popup::Off, "alias", "Name\\a@b\\N\\alias"},
      {"new entry of the dialog", "\\\\N", "", "", Popup::Off, "", "\\\\N\\"},
  };
  // The written line always has four fields: a missing or empty flag is written as N, an On flag
  // as Y, and the alias keeps any further backslashes.
  for (const Case& c : cases) {
    MailAddress entry(c.line);
    EXPECT_EQ(entry.FullName(), c.fullName) << c.name;
    EXPECT_EQ(entry.Address(), c.address) << c.name;
    EXPECT_EQ(entry.PopupFlag(), c.popup) << c.name;
    EXPECT_EQ(entry.Alias(), c.alias) << c.name;
    EXPECT_EQ(entry.EntryLine(), c.written) << c.name;
    EXPECT_TRUE(entry.Notes().empty());
    EXPECT_FALSE(entry.ExpansionMark());
  }
}

TEST(MailAddress, SetFieldsReadsBackAsTheFileWillAndNotesDropCarriageReturns) {
  MailAddress entry("x");
  entry.SetFields("Ann Lee", "ann@lee.example", Popup::On, "ann");
  EXPECT_EQ(entry.EntryLine(), "Ann Lee\\ann@lee.example\\Y\\ann");

  // A backslash in the name shifts the fields now, not only after the next start.
  entry.SetFields("A\\B", "c@d", Popup::On, "x");
  // The line is re-split at its first three backslashes: "A\B\c@d\Y\x" gives name A, address B,
  // flag text c@d (read as Off) and alias "Y\x".
  EXPECT_EQ(entry.FullName(), "A");
  EXPECT_EQ(entry.Address(), "B");
  EXPECT_EQ(entry.PopupFlag(), Popup::Off);
  EXPECT_EQ(entry.Alias(), "Y\\x");
  // Rereading gives the same line, so the shifted fields stay stable from one save to the next.
  MailAddress reread(entry.EntryLine());
  EXPECT_EQ(reread.EntryLine(), entry.EntryLine());

  entry.SetNotes("one\r\ntwo\r\n");
  // Notes are kept with LF only; the file writer adds the CR back, as kBookFile shows.
  EXPECT_EQ(entry.Notes(), "one\ntwo\n");
}

TEST(AddressBook, OrderedByNameIgnoringCaseAndFindByAliasTakesTheFirst) {
  AddressBook book;
  book.Insert(std::make_unique<MailAddress>("zoe\\zoe@x\\N\\same"));
  book.Insert(std::make_unique<MailAddress>("Bob\\bob@x\\N\\bob"));
  book.Insert(std::make_unique<MailAddress>("adam\\adam@x\\N\\SAME"));
  book.Insert(std::make_unique<MailAddress>("BOB\\bob2@x\\N\\b2"));
  book.Insert(std::make_unique<MailAddress>("\xC9mile\\e@x\\N\\e"));  // bytes above ASCII sort last
  // Case is ignored, so adam comes before Bob, and the equal names Bob and BOB stay in the order
  // they were inserted.
  EXPECT_EQ(Names(book), (std::vector<std::string>{"adam", "Bob", "BOB", "zoe", "\xC9mile"}));

  ASSERT_NE(book.FindByAlias("same"), nullptr);
  // Alias lookup ignores case and takes the first entry in name order: adam's "SAME" wins over
  // zoe's "same".
  EXPECT_EQ(book.FindByAlias("same")->FullName(), "adam");
  EXPECT_EQ(book.FindByAlias("Same "), nullptr);  // whole strings only
  EXPECT_EQ(book.FindByAlias("sam"), nullptr);

  // Index 1 is Bob. After the rename the entry stays at index 1 until Reposition moves it behind
  // BOB.
  MailAddress* bob = book.At(1);
  bob->SetFields("Zack", "bob@x", Popup::Off, "bob");
  book.Reposition(bob);
  EXPECT_EQ(Names(book), (std::vector<std::string>{"adam", "BOB", "Zack", "zoe", "\xC9mile"}));
  // Remove returns the removed entry, and the count drops from five to four.
  auto removed = book.Remove(bob);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(book.Count(), 4u);

  book.FindByAlias("e")->SetExpansionMark(true);
  book.ClearExpansionMarks();
  EXPECT_FALSE(book.FindByAlias("e")->ExpansionMark());
}

// As the program writes it: CR LF, names in order, notes as counted blocks (one without and one with
// a final line end), an empty-name entry from the dialog, two equal names that must keep their order.
const std::string kBookFile =
    "\\\\N\\\r\n"
    "anna berg\\anna@berg.example\\Y\\anna\r\n"
    "\x01" "26\r\nMet in Oslo.\r\nCall after 6.\r\n"
    "Anna Berg\\anna.berg@work.example\\N\\anna\r\n"
    "\x01" "12\r\nVegetarian.\r\n\r\n"
    "Team\\bob, carol@x.example, friends\\N\\team\r\n"
    "Zed\\zed@z.example\\N\\z\\back\r\n";

TEST(AddressBook, LoadAndSaveGiveTheSameBytes) {
  TempDir dir;
  dir.Write("ostr.adr", kBookFile);
  AddressBook book;
  ASSERT_EQ(book.Load(dir / "ostr.adr", ClearFirst::Yes), 0);
  ASSERT_EQ(book.Count(), 5u);
  // The count 26 is the length of the notes with LF line ends (12 + 1 + 13); the CR LF after "6."
  // only closes the block.
  EXPECT_EQ(book.At(1)->Notes(), "Met in Oslo.\nCall after 6.");
  EXPECT_EQ(book.At(2)->Address(), "anna.berg@work.example");
  // Count 12 includes the notes' own final line end, which is why this block ends with two CR LFs
  // in the file.
  EXPECT_EQ(book.At(2)->Notes(), "Vegetarian.\n");
  EXPECT_EQ(book.At(4)->Alias(), "z\\back");

  ASSERT_EQ(book.Save(dir / "ostr.adr"), 0);
  EXPECT_EQ(dir.Read("ostr.adr"), kBookFile);
  // Save keeps the replaced file as ostr.adr-bak; here the backup equals the new file because the
  // content did not change.
  EXPECT_EQ(dir.Read("ostr.adr-bak"), kBookFile);

  // Loading again without clearing adds to the book; with clearing replaces it.
  ASSERT_EQ(book.Load(dir / "ostr.adr", ClearFirst::No), 0);
  // Five entries plus the same five again: loading without clearing keeps duplicates.
  EXPECT_EQ(book.Count(), 10u);
  ASSERT_EQ(book.Load(dir / "ostr.adr", ClearFirst::Yes), 0);
  ASSERT_EQ(book.Save(dir / "ostr.adr"), 0);
  EXPECT_EQ(dir.Read("ostr.adr"), kBookFile);
}

TEST(AddressBook, LoadEdgeCases) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> names;
    std::vector<std::string> notes;
  } cases[] = {
      {"notes before the first entry are dropped",
       "\x01" "6\r\nhello\r\nAnn\\a@x\\N\\an\r\n", {"Ann"}, {""}},
      {"a line of spaces keeps its first space", "   \r\n\r\nAnn\\a@x\r\n", {" ", "Ann"}, {"", ""}},
      {"LF line ends and trailing blanks", "Ann\\a@x\\N\\an \t\n", {"Ann"}, {""}},
      {"a short count leaves the rest as lines",
       "Ann\\a@x\\N\\an\r\n\x01" "3\r\nab\r\nBob\\b@x\\N\\b\r\n", {"Ann", "Bob"}, {"ab\n", ""}},
      {"a long count runs to the end of the file",
       "Ann\\a@x\\N\\an\r\n\x01" "99\r\nab  \r\nBob\\b@x\\N\\b\r\n", {"Ann"}, {"ab  \nBob\\b@x\\N\\b\n"}},
      {"a zero count reads no lines", "Ann\\a@x\r\n\x01" "0\r\nBob\\b@x\r\n", {"Ann", "Bob"}, {"", ""}},
      {"no line end at the end", "Ann\\a@x\\N\\an\r\n\x01" "4\r\nlast", {"Ann"}, {"last"}},
  };
  // In these cases an empty line makes no entry. Spaces and tabs at the end of an entry line are
  // cut, but those in note lines are kept, as "ab  " in the long-count case shows.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("ostr.adr", c.file);
    AddressBook book;
    // ClearFirst::Yes must remove this Old entry in every case.
    book.Insert(std::make_unique<MailAddress>("Old\\old@x"));
    ASSERT_EQ(book.Load(dir / "ostr.adr", ClearFirst::Yes), 0) << c.name;
    EXPECT_EQ(Names(book), c.names) << c.name;
    std::vector<std::string> notes;
    for (const MailAddress& entry : book) notes.push_back(entry.Notes());
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

TEST(AddressBook, MissingFileEmptiesTheBookAndFailedSaveKeepsTheOldFile) {
  TempDir dir;
  testing_support::WorkingDirectory here(dir.Path());
  AddressBook book;
  book.Insert(std::make_unique<MailAddress>("Old\\old@x"));
  // Even though the file is missing, the book is emptied.
  EXPECT_EQ(book.Load("ostr.adr", ClearFirst::Yes), -1);
  EXPECT_EQ(book.Count(), 0u);

  book.Insert(std::make_unique<MailAddress>("New\\new@x\\N\\n"));
  EXPECT_EQ(book.Save("no-such-directory/ostr.adr"), -1);

  // A target that cannot be replaced (a directory in its place) stays as it was.
  std::filesystem::create_directory("ostr.adr");
  EXPECT_EQ(book.Save("ostr.adr"), -1);
  EXPECT_TRUE(std::filesystem::is_directory("ostr.adr"));
  std::filesystem::remove("ostr.adr");

  dir.Write("ostr.adr", "Old\\old@x\\N\\o\r\n");
  // The content being replaced goes to ostr.adr-bak.
  ASSERT_EQ(book.Save("ostr.adr"), 0);
  EXPECT_EQ(dir.Read("ostr.adr"), "New\\new@x\\N\\n\r\n");
  EXPECT_EQ(dir.Read("ostr.adr-bak"), "Old\\old@x\\N\\o\r\n");
  // Nothing else: no temporary file left behind, no backup directory for files that did not exist.
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(".")) files.push_back(f.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ostr.adr", "ostr.adr-bak"}));
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::status("ostr.adr").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A full disk during the rewrite leaves the old book whole beside its backup.
TEST(AddressBook, FullDiskKeepsTheOldFile) {
  // A 64k tmpfs cannot hold the 100000 bytes of notes, so the save runs out of space.
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  testing_support::WorkingDirectory here(disk.Path());
  const std::string old = "Old\\old@x\\N\\o\r\n";
  testing_support::TempDir scratch;
  scratch.Write("old", old);
  std::filesystem::copy_file(scratch / "old", "ostr.adr");

  AddressBook book;
  auto entry = book.Insert(std::make_unique<MailAddress>("Big\\big@x\\N\\b"));
  entry->SetNotes(std::string(100000, 'n'));
  EXPECT_EQ(book.Save("ostr.adr"), -1);

  std::ifstream in("ostr.adr", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The failed save leaves the old content of ostr.adr byte for byte.
  EXPECT_EQ(content, old);
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(".")) files.push_back(f.path().filename());
  std::sort(files.begin(), files.end());
  // A backup was made before the failure, and no partly written file remains.
  EXPECT_EQ(files, (std::vector<std::string>{"ostr.adr", "ostr.adr-bak"}));
}

}  // namespace
