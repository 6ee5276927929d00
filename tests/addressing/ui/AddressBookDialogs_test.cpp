/*
 * Drives the address-book Qt dialogs without a user: AddressListForm listing and editing a book,
 * AddressForm for one entry, the pick list and SaveEmailAddress. Modal Address Entry dialogs are
 * answered by WhenModalTitled callbacks registered before the call that opens them. Message boxes
 * go through ScriptedDialogs, which records each box and returns the answer queued with Answer.
 * Fixture tests run in a temporary working directory holding ostr.adr, and they check both the
 * book in memory and the file the list form writes on Done.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <memory>

#include "MaintenanceTestKit.h"
#include "addressing/AddressBook.h"
#include "addressing/ui/AddressForm.h"
#include "addressing/ui/AddressListForm.h"
#include "addressing/ui/PickListForms.h"
#include "addressing/ui/SaveEmailAddress.h"
#include "kit/AtomicFile.h"
#include "kit/ui/CellBox.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace {

using addressing::AddressBook;
using addressing::ClearFirst;
using addressing::MailAddress;
using addressing::ui::AddressListForm;
using maintenance_test::Control;
using maintenance_test::SetText;
using maintenance_test::WhenModalTitled;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

// The entries are stored out of full-name order. The lines from \x01 up to the blank line hold
// Ann's notes, which load as "line one\n" and are written back in the same form after her line.
const std::string kBook =
    "Carol Example\\carol@example.org\\N\\carol\r\n"
    "Ann Example\\ann@example.org\\Y\\ann\r\n"
    "\x01" "9\r\nline one\r\n\r\n"
    "Bob Example\\bob@example.org\\N\\bob\r\n";

class AddressDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // Every test starts from kBook on disk, which is what the later file comparisons count on.
    dir.Write("ostr.adr", kBook);
    book.Load("ostr.adr", ClearFirst::Yes);
  }
  // Joins a model row's cells with |, giving alias|full name|address|popup flag.
  std::string Row(AddressListForm& form, int row) {
    const auto& cells = form.List()->Model()->Row(row).cells;
    std::string out;
    for (const QString& c : cells) out += (out.empty() ? "" : "|") + c.toStdString();
    return out;
  }
  // The next "Address Entry" dialog gets these fields and OK.
  void AnswerEntry(const char* alias, const char* name, const char* address) {
    WhenModalTitled("Address Entry", [=](QDialog* d) {
      SetText(d, 862, alias);
      SetText(d, 852, name);
      SetText(d, 853, address);
      d->accept();
    });
  }
  TempDir dir;
  // cwd is declared after dir, so the directory exists before it becomes the working directory and
  // is removed only after cwd is gone.
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  AddressBook book;
};

TEST_F(AddressDialogs, ListShowsTheBookAndNewEntriesGoLastUntilDoneWritesTheFile) {
  AddressListForm form(nullptr, book);
  EXPECT_EQ(form.windowTitle(), "Address Book Maintenance");
  ASSERT_EQ(form.List()->Model()->columnCount(), 4);
  EXPECT_EQ(form.List()->Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Popup?");
  EXPECT_EQ(Row(form, 0), "ann|Ann Example|ann@example.org|Y");  // book order: by full name
  EXPECT_EQ(Row(form, 2), "carol|Carol Example|carol@example.org|N");
  form.show();

  AnswerEntry("aa", "Aaron First", "aaron@example.org");
  form.New();
  EXPECT_EQ(Row(form, 3), "aa|Aaron First|aaron@example.org|N");  // the end of the list, first in the book
  EXPECT_EQ(book.At(0)->Alias(), "aa");
  EXPECT_TRUE(form.Changed());
  EXPECT_EQ(dir.Read("ostr.adr"), kBook);  // nothing written before Done

  // Done writes the book in full-name order, with Ann's notes kept after her line, and the
  // previous file survives as ostr.adr-bak.
  form.Done();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(dir.Read("ostr.adr"),
            "Aaron First\\aaron@example.org\\N\\aa\r\n"
            "Ann Example\\ann@example.org\\Y\\ann\r\n"
            "\x01" "9\r\nline one\r\n\r\n"
            "Bob Example\\bob@example.org\\N\\bob\r\n"
            "Carol Example\\carol@example.org\\N\\carol\r\n");
  EXPECT_EQ(dir.Read("ostr.adr-bak"), kBook);
}

TEST_F(AddressDialogs, CancelAfterEditsAsksAndThenEitherRestoresTheFileOrStays) {
  // Each pass reloads the file and makes three edits: Bob in row 1 is renamed, Ann in row 0 is
  // deleted after OK to the delete question, and zed is added, leaving three entries. Cancel on
  // the exit question keeps the form and the edits. OK closes it rejected and brings the book in
  // memory back to its loaded state, which then saves in full-name order.
  for (int answer : {kit::MBID_CANCEL, kit::MBID_OK}) {
    book.Load("ostr.adr", ClearFirst::Yes);
    AddressListForm form(nullptr, book);
    form.show();
    // An edit, a delete and a new entry.
    form.List()->SelectOnly(1);
    WhenModalTitled("Address Entry", [](QDialog* d) {
      SetText(d, 852, "Robert Example");
      d->accept();
    });
    form.EditSelected();
    // Queued before DeleteSelected, whose confirmation box takes it.
    dialogs.Answer(kit::MBID_OK);
    form.List()->SelectOnly(0);
    form.DeleteSelected();
    AnswerEntry("zed", "Zed", "zed@example.org");
    form.New();
    ASSERT_EQ(book.Count(), 3u);

    dialogs.Answer(answer);
    form.reject();
    auto box = dialogs.Boxes().back();
    EXPECT_EQ(box.title, "Address Maintenance Exit Confirmation");
    EXPECT_EQ(box.text,
              "Changes have been made and not saved.  Are you sure you want to exit now and lose these changes?");
    if (answer == kit::MBID_CANCEL) {
      // Still open, with the changes in the list and in memory.
      EXPECT_TRUE(form.isVisible());
      EXPECT_TRUE(form.Changed());
      EXPECT_EQ(Row(form, 0), "bob|Robert Example|bob@example.org|N");
      EXPECT_TRUE(book.FindByAlias("zed"));
      EXPECT_FALSE(book.FindByAlias("ann"));
      form.hide();
    } else {
      EXPECT_FALSE(form.isVisible());
      EXPECT_EQ(form.result(), QDialog::Rejected);
      ASSERT_EQ(book.Count(), 3u);
      EXPECT_EQ(book.FindByAlias("bob")->FullName(), "Bob Example");
      EXPECT_EQ(book.FindByAlias("ann")->Notes(), "line one\n");
      EXPECT_FALSE(book.FindByAlias("zed"));
      EXPECT_EQ(book.Save("again.adr"), 0);
      EXPECT_EQ(dir.Read("again.adr"), kBook.substr(kBook.find("Ann")) + kBook.substr(0, kBook.find("Ann")));
    }
  }
  // Neither answer wrote ostr.adr.
  EXPECT_EQ(dir.Read("ostr.adr"), kBook);
}

TEST_F(AddressDialogs, DeleteAsksByFullNameAndEditWithoutChangesChangesNothing) {
  AddressListForm form(nullptr, book);
  form.show();
  form.List()->SelectOnly(1);
  // Cancel to the delete question keeps Bob. The question names the entry by full name and offers
  // OK, Cancel and Help.
  dialogs.Answer(kit::MBID_CANCEL);
  form.DeleteSelected();
  auto box = dialogs.Boxes().back();
  EXPECT_EQ(box.title, "EMail Address Delete Confirmation");
  EXPECT_EQ(box.text, "Are you sure you want to delete the email address entry for Bob Example?");
  EXPECT_EQ(box.buttons, kit::MessageButtons::OkCancel);
  EXPECT_EQ(box.help, kit::HelpButton::Yes);
  EXPECT_EQ(book.Count(), 3u);

  // An entry dialog accepted untouched does not count as a change.
  WhenModalTitled("Address Entry", [](QDialog* d) { d->accept(); });
  form.EditSelected();
  EXPECT_FALSE(form.Changed());
  form.reject();  // no question without changes
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(AddressDialogs, EntryDialogFieldsLimitsAndTheBackslashRule) {
  MailAddress* ann = book.FindByAlias("ann");
  addressing::ui::AddressForm form(nullptr, *ann, &book);
  EXPECT_EQ(form.windowTitle(), "Address Entry");
  // The limits are 30 characters for the alias, 60 for the full name and 512 for the address.
  // Ann's stored Y shows as a checked popup box.
  EXPECT_EQ(Control<QLineEdit>(&form, 862)->maxLength(), 30);
  EXPECT_EQ(Control<QLineEdit>(&form, 852)->maxLength(), 60);
  EXPECT_EQ(Control<QLineEdit>(&form, 853)->maxLength(), 512);
  EXPECT_TRUE(Control<QCheckBox>(&form, 855)->isChecked());
  EXPECT_EQ(Control<QCheckBox>(&form, 855)->text(), "Display in 'popup' menu (RMB in TO fields)");
  auto* notes = Control<QPlainTextEdit>(&form, 864);
  EXPECT_EQ(notes->toPlainText(), "line one\n");
  // 13000 characters of notes are cut to 12400 on entry, and that cut text is what the entry keeps
  // after accept.
  notes->setPlainText(QString(13000, 'n'));
  EXPECT_EQ(notes->toPlainText().size(), 12400);

  // A backslash would shift the stored fields: refused, and the dialog stays.
  form.show();
  SetText(&form, 853, "ann@example.org\\Y");
  form.accept();
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(dialogs.Boxes().back().text.find("backslash"), std::string::npos);
  EXPECT_EQ(ann->Address(), "ann@example.org");

  // Renamed: the entry moves to its place in the book.
  SetText(&form, 853, "ann@example.net");
  SetText(&form, 852, "Zoe Ann");
  Control<QCheckBox>(&form, 855)->setChecked(false);
  form.accept();
  EXPECT_TRUE(form.Modified());
  EXPECT_EQ(book.At(2), ann);
  EXPECT_EQ(ann->EntryLine(), "Zoe Ann\\ann@example.net\\N\\ann");
  EXPECT_EQ(ann->Notes(), std::string(12400, 'n'));
}

TEST_F(AddressDialogs, PickListGivesAddressesAndAliasesInListOrder) {
  addressing::ui::PickAddressForm pick(nullptr, book);
  EXPECT_EQ(pick.windowTitle(), "Address Book Pick List");
  EXPECT_EQ(pick.PlacementName(), "PickAddr");
  // Rows are picked as 2 then 0, yet both strings list Ann before Carol, joined by commas in list
  // order, not selection order.
  pick.List()->SelectRows({2, 0});
  EXPECT_EQ(pick.Addresses(), "ann@example.org,carol@example.org");
  EXPECT_EQ(pick.Aliases(), "ann,carol");
}

TEST_F(AddressDialogs, SaveEmailAddressInsertsTheCompletedEntryAndWritesAtOnce) {
  // The dialog opens with the given name and address and an empty alias; the entry is inserted and
  // ostr.adr is written without any Done.
  WhenModalTitled("Address Entry", [](QDialog* d) {
    EXPECT_EQ(Control<QLineEdit>(d, 852)->text(), "Dan Sender");
    EXPECT_EQ(Control<QLineEdit>(d, 853)->text(), "dan@example.org");
    EXPECT_EQ(Control<QLineEdit>(d, 862)->text(), "");
    SetText(d, 862, "dan");
    d->accept();
  });
  EXPECT_EQ(addressing::ui::SaveEmailAddress(nullptr, "Dan Sender", "dan@example.org", &book),
            addressing::ui::EntrySaved::Yes);
  EXPECT_NE(dir.Read("ostr.adr").find("Dan Sender\\dan@example.org\\N\\dan\r\n"), std::string::npos);

  // Without an alias the entry is in the book but cannot be found by alias.
  WhenModalTitled("Address Entry", [](QDialog* d) { d->accept(); });
  addressing::ui::SaveEmailAddress(nullptr, "No Alias", "none@example.org", &book);
  AddressBook reread;
  reread.Load("ostr.adr", ClearFirst::Yes);
  EXPECT_EQ(reread.Count(), 5u);
  // The lock is held across the range loop over the entries.
  auto lock = reread.Lock();
  bool inBook = false;
  for (const MailAddress& e : reread) inBook = inBook || (e.FullName() == "No Alias" && e.Alias().empty());
  EXPECT_TRUE(inBook);
  EXPECT_FALSE(reread.FindByAlias("No Alias"));
  EXPECT_FALSE(reread.FindByAlias("none@example.org"));
}

TEST(AddressDialogsFullDisk, DoneOnAFullDiskShowsTheErrorKeepsTheFileAndStays) {
  TestApp();
  // Needs a 64k tmpfs and is skipped where one cannot be mounted. A 100000-character note is more
  // than the 65536 bytes the disk holds, so writing the book must fail.
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  WorkingDirectory here(disk.Path());
  {
    TempDir scratch;
    scratch.Write("book", kBook);
    // copy_file puts kBook on the small disk as ostr.adr, and the scratch directory is gone when
    // the block ends.
    std::filesystem::copy_file(scratch / "book", "ostr.adr");
  }
  ScriptedDialogs dialogs;
  AddressBook book;
  book.Load("ostr.adr", ClearFirst::Yes);
  // A book too big for the disk that is left.
  book.Insert(std::make_unique<MailAddress>("Big\\big@example.org\\N\\big"))->SetNotes(std::string(100000, 'n'));

  AddressListForm form(nullptr, book);
  form.show();
  WhenModalTitled("Address Entry", [](QDialog* d) {
    SetText(d, 852, "New One");
    d->accept();
  });
  form.New();
  // A failed Done keeps the form open with its changes and shows one box naming the file and the
  // system error. It leaves ostr.adr exactly as kBook.
  form.Done();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Changed());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_NE(dialogs.Boxes()[0].text.find("could not be written to ostr.adr (No space left on device)"),
            std::string::npos)
      << dialogs.Boxes()[0].text;
  std::string content;
  ASSERT_TRUE(kit::ReadWholeFile("ostr.adr", content));
  EXPECT_EQ(content, kBook);
  form.hide();
}

TEST_F(AddressDialogs, Pictures) {
  AddressListForm list(nullptr, book);
  list.show();
  // Each check passes only when SavePicture reports success for the shown form.
  EXPECT_TRUE(maintenance_test::SavePicture(list, "address-list.png"));
  addressing::ui::AddressForm entry(nullptr, *book.FindByAlias("ann"), &book);
  entry.show();
  EXPECT_TRUE(maintenance_test::SavePicture(entry, "address-entry.png"));
}

}  // namespace
