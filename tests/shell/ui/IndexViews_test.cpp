/*
 * Tests the mail index views and the main mail window by driving them through their own commands:
 * opening rows, the many-windows question, find, sort, text search, posts from the retrieval
 * thread, folder pages, menus, tool bar, deleting and moving, the window menu, tiling and colours.
 * Each test runs in a fresh temporary directory that is made the working directory, with settings
 * and start-up options reset. Index files are written beforehand by WriteList, and the views are
 * driven with OnCommand or Post. Work done through the event loop is awaited with
 * ProcessEventsUntil, and modal dialogs are filled in by WhenModal callbacks queued before the
 * command that opens them.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <filesystem>

#include "kit/ui/CellBox.h"
#include "shell/Commands.h"
#include "shell/IndexRows.h"
#include "shell/ViewCommands.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "addressing/FolderUpdate.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/OutBoxForm.h"
#include "store/IndexLine.h"
#include "store/LineAppend.h"
#include "store/MailEntry.h"
#include "store/MessageCounter.h"
#include "support/ActionKeys.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WorkingDirectory;

namespace {

// One message for WriteList: its file name, its subject, and the character written into its index
// line's status column, which is blank unless a test sets it.
struct Message {
  std::string name;
  std::string subject;
  char status = ' ';
};

// Message boxes and alarms go to the ScriptedDialogs member, which the tests read back and whose
// answer is set with Answer before a command asks.
class IndexViewsTest : public ::testing::Test {
 protected:
  // The views read the global settings and options, so both are reset here and no test sees
  // another's changes.
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // Message files and their index in `directory`, listed newest (last) first.
  void WriteList(const std::string& directory, const std::string& index, const std::vector<Message>& messages) {
    // Each line is put before what is already there, so the last message in the list becomes the
    // first line of the index; for {one, two} the index reads the line of "two", then the line of
    // "one", each ending in "\r\n".
    std::string content;
    for (const auto& m : messages) {
      // Every message has the same date and sender, so only the subject and the place in the list
      // tell the messages apart.
      std::string text = "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: ann@example.org\nSubject: " + m.subject +
                         "\nTo: me\n\nHello " + m.subject + "\n";
      dir.Write(directory + "/" + m.name, text);
      std::string line, path = directory + "/" + m.name;
      // BuildIndexLine takes the message text and its path and fills in line.
      store::BuildIndexLine(text, line, path);
      // The status is overwritten after the line is built, so the test's choice holds whatever the
      // builder put there.
      line[store::kStatusColumn] = m.status;
      content = line + "\r\n" + content;
    }
    dir.Write(directory + "/" + index, content);
    // The message count is stored for the index's full path and matches the number of messages
    // written.
    store::WriteMessageCtr(dir / (directory + "/" + index), long(messages.size()));
  }
  // Reads the saved list from disk again, so it reports what the view saved and not what it holds
  // in memory; "?" means the message is not listed, which differs from a blank status " ".
  std::string StatusOf(const std::string& index, const std::string& name) {
    auto list = store::LoadMailList(dir / index);
    auto* e = store::FindMailEntry(*list, name);
    return e ? std::string(1, e->status()) : "?";
  }
  // dir is declared before cwd, so cwd is built once the directory exists and is destroyed first,
  // leaving the temporary directory before it is removed.
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
};

// Command 1000 opens the selected rows. The row's text begins with "`R`A7" while its status is
// blank and with "`R`A6" once it is marked "Y".
TEST_F(IndexViewsTest, OpeningABlankRowMarksItReadSavesAndShowsTheText) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "one"}, {"30E70002.RCV", "two", 'Y'}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  ASSERT_EQ(inbox.RowCount(), 2);
  int row = inbox.RowOf(store::FindMailEntry(*inbox.List(), "30E70001.RCV"));
  EXPECT_EQ(inbox.RowTextAt(row).substr(0, 5), "`R`A7");
  inbox.Box()->SelectOnly(row);
  inbox.OnCommand(1000);
  EXPECT_EQ(StatusOf("mail/ostr.ndx", "30E70001.RCV"), "Y");
  EXPECT_EQ(inbox.RowTextAt(row).substr(0, 5), "`R`A6");
  ASSERT_EQ(inbox.OpenWindows().size(), 1u);
  // While the message window is open the row's subject cell carries a font, and that font is
  // cleared once the window has gone.
  EXPECT_NE(inbox.Box()->Model()->data(inbox.Box()->Model()->index(row, 1), Qt::FontRole), QVariant());
  // Opening it again only brings the window forward.
  inbox.OnCommand(1000);
  EXPECT_EQ(inbox.OpenWindows().size(), 1u);
  inbox.OpenWindows().front()->close();
  // Closing takes effect through the event loop, so the test waits for the window list to empty.
  ASSERT_TRUE(ProcessEventsUntil([&] { return inbox.OpenWindows().empty(); }));
  EXPECT_EQ(inbox.Box()->Model()->data(inbox.Box()->Model()->index(row, 1), Qt::FontRole), QVariant());
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// The threshold equals the three rows selected, so the question is asked; cancelling it opens
// nothing and leaves every status blank.
TEST_F(IndexViewsTest, ManyWindowsQuestionAtTheThreshold) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "one"}, {"30E70002.RCV", "two"}, {"30E70003.RCV", "three"}});
  CurrentSettings().warnManyWindows = 1;
  CurrentSettings().manyWindowsThreshold = 3;
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  inbox.Box()->SelectAllRows();
  dialogs.Answer(kit::MBID_CANCEL);
  inbox.OnCommand(1000);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Mail Message Open - Multiple Windows");
  EXPECT_NE(dialogs.Boxes()[0].text.find("open 3 messages.  This will result in 3 windows"), std::string::npos);
  EXPECT_TRUE(inbox.OpenWindows().empty());
  EXPECT_EQ(StatusOf("mail/ostr.ndx", "30E70001.RCV"), " ");  // cancelled: nothing marked

  // Two rows are below the threshold of 3, so no second box appears and both messages open.
  inbox.Box()->UnselectAll();
  inbox.Box()->SelectRows({0, 1});
  inbox.OnCommand(1000);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);  // two rows: no question
  EXPECT_EQ(inbox.OpenWindows().size(), 2u);
}

// The index lists the newest first: "apple pie", "pear", "apple", with "pear" selected at row 1.
TEST_F(IndexViewsTest, FindWithoutAMatchKeepsTheSelectionAndSoundsTheAlarm) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "apple"}, {"30E70002.RCV", "pear"}, {"30E70003.RCV", "apple pie"}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  inbox.Box()->SelectOnly(1);
  // Fills the find dialog's line edit named "263" and accepts the dialog. It must be queued before
  // the command that opens the dialog.
  auto type = [](const char* text) {
    WhenModal([text](QWidget* modal) {
      modal->findChild<QLineEdit*>("263")->setText(text);
      static_cast<QDialog*>(modal)->accept();
    });
  };
  // No subject contains "kiwi": the alarm sounds once and the selection stays on row 1.
  type("kiwi");
  inbox.OnCommand(CMD_FIND);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  EXPECT_EQ(inbox.Box()->SelectedRows(), std::vector<int>{1});

  // "APPLE" finds "apple" rows, so the search ignores case.
  type("APPLE");
  inbox.OnCommand(CMD_FIND);
  ASSERT_EQ(inbox.Box()->SelectedRows().size(), 1u);
  int first = inbox.Box()->SelectedRows()[0];
  EXPECT_NE(inbox.RowTextAt(first).find("apple"), std::string::npos);
  inbox.OnCommand(CMD_FIND_AGAIN);
  int second = inbox.Box()->SelectedRows()[0];
  EXPECT_GT(second, first);
  // With no match beyond the second, find-again sounds the alarm and keeps the second row
  // selected.
  inbox.OnCommand(CMD_FIND_AGAIN);  // no third apple
  EXPECT_EQ(dialogs.Alarms().size(), 2u);
  EXPECT_EQ(inbox.Box()->SelectedRows(), std::vector<int>{second});
  inbox.OnCommand(CMD_FIND_PREVIOUS);
  EXPECT_EQ(inbox.Box()->SelectedRows(), std::vector<int>{first});
  // The search text is kept as typed, in capitals.
  EXPECT_EQ(inbox.SearchText(), "APPLE");
}

// Written b, c, a, the list shows newest first: a, c, b. Sorted by subject it becomes a, b, c.
TEST_F(IndexViewsTest, SortApplyLastsUntilTheEndSaveAcrossARestart) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "b"}, {"30E70002.RCV", "c"}, {"30E70003.RCV", "a"}});
  auto firstSubject = [](ui::IndexForm& view) { return std::string(view.EntryAt(0)->subject()); };
  // Subject ascending, pressed with the button named.
  auto sortBySubject = [](const char* button) {
    WhenModal([button](QWidget* modal) {
      modal->findChild<QRadioButton*>("2083")->setChecked(true);
      modal->findChild<QRadioButton*>("2091")->setChecked(true);
      for (auto* b : modal->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == button) return b->click();
    });
  };
  {
    ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
    inbox.LoadRows();
    EXPECT_EQ(firstSubject(inbox), "a");  // newest first
    sortBySubject("Apply");
    inbox.OnCommand(CMD_SORT);
    ASSERT_TRUE(ProcessEventsUntil([&] { return firstSubject(inbox) == "a" && inbox.EntryAt(2)->subject() == "c"; }));
    EXPECT_EQ(inbox.EntryAt(1)->subject(), "b");
  }
  {
    ui::IndexForm restarted(nullptr, dir / "mail/ostr.ndx");
    restarted.LoadRows();
    // Apply changed only the view: reopening the index shows the saved order a, c, b.
    EXPECT_EQ(restarted.EntryAt(1)->subject(), "c");  // the saved order: newest first
    sortBySubject("Save");
    restarted.OnCommand(CMD_SORT);
    ASSERT_TRUE(ProcessEventsUntil([&] { return restarted.EntryAt(1)->subject() == "b"; }));
  }
  // Save wrote the sorted order, so a fresh view opens as a, b, c.
  ui::IndexForm again(nullptr, dir / "mail/ostr.ndx");
  again.LoadRows();
  EXPECT_EQ(again.EntryAt(0)->subject(), "a");
  EXPECT_EQ(again.EntryAt(1)->subject(), "b");
}

// The single old row carries no "`A2" mark until a check reports new arrivals.
TEST_F(IndexViewsTest, NewArrivalsAfterACheckAndEntriesAddedByTheRetrievalThread) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "old"}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  EXPECT_EQ(inbox.RowTextAt(0).find("`A2"), std::string::npos);
  // The check wrote two more messages; the thread tells the view how many.
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "old"}, {"30E70002.RCV", "new1"}, {"30E70003.RCV", "new2"}});
  // UM_ENTRYSENT with 2 makes the view read its index again and mark the two newest rows, here
  // rows 0 and 1, while the old row at 2 stays unmarked.
  inbox.Post(UM_ENTRYSENT, 2);
  ASSERT_TRUE(ProcessEventsUntil([&] { return inbox.RowCount() == 3; }));
  EXPECT_NE(inbox.RowTextAt(0).find("`A7`A2`T"), std::string::npos);
  EXPECT_NE(inbox.RowTextAt(1).find("`A7`A2`T"), std::string::npos);
  EXPECT_EQ(inbox.RowTextAt(2).find("`A2"), std::string::npos);

  // As the thread does, each message file is written before its entry is announced.
  std::string line, path = "mail/30E70009.RCV";
  store::BuildIndexLine("From: x@y\nSubject: added\n\nbody\n", line, path);
  dir.Write(path, "From: x@y\nSubject: added\n\nbody\n");
  // An index line passed as a string payload is added as a row once it is handled on the window's
  // thread.
  inbox.Post(UM_ADDINDEXENTRY, 0, 0, kit::MakePayload(line));
  ASSERT_TRUE(ProcessEventsUntil([&] { return inbox.RowCount() == 4; }));
  EXPECT_TRUE(store::FindMailEntry(*inbox.List(), "30E70009.RCV"));
  // A line too short to be an index line adds no row. The predicate that never holds below just
  // runs the event loop until its bound passes, so the post is surely handled before the count is
  // checked.
  inbox.Post(UM_ADDINDEXENTRY, 0, 0, kit::MakePayload(std::string("too short")));  // ignored
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_EQ(inbox.RowCount(), 4);
  // The retrieval thread hands over an entry it made itself.
  std::string threadLine, threadPath = "mail/30E7000A.RCV";
  store::BuildIndexLine("From: z@y\nSubject: fetched\n\nbody\n", threadLine, threadPath);
  dir.Write(threadPath, "From: z@y\nSubject: fetched\n\nbody\n");
  // The entry can also come already built, as a MailEntry handed over in a unique_ptr.
  inbox.Post(UM_ADDINDEXENTRY, 0, 0,
             kit::MakePayload(std::make_unique<store::MailEntry>(threadLine, 0)));
  ASSERT_TRUE(ProcessEventsUntil([&] { return inbox.RowCount() == 5; }));
  EXPECT_TRUE(store::FindMailEntry(*inbox.List(), "30E7000A.RCV"));

  // The view read its index again after the thread appended a line but before the entry's post
  // came: the message is listed once, and saved once.
  std::string lateLine, latePath = "mail/30E7000B.RCV";
  store::BuildIndexLine("From: z@y\nSubject: late\n\nbody\n", lateLine, latePath);
  dir.Write(latePath, "From: z@y\nSubject: late\n\nbody\n");
  // Saving the list and then appending the line to the index puts the late entry on disk, so
  // ReloadList already lists it as row 6.
  ASSERT_GE(store::SaveMailList(*inbox.List()), 0);
  ASSERT_EQ(store::AppendLineDurably(dir / "mail/ostr.ndx", lateLine), 0);
  inbox.ReloadList();
  ASSERT_EQ(inbox.RowCount(), 6);
  // The post of an entry already listed adds nothing: the count stays at 6.
  inbox.Post(UM_ADDINDEXENTRY, 0, 0, kit::MakePayload(std::make_unique<store::MailEntry>(lateLine, 0)));
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_EQ(inbox.RowCount(), 6);
}

// Rows 0 and 2 have "lunch" in their subjects; "pear" at row 1 is selected before the search.
TEST_F(IndexViewsTest, TextSearchSelectsEveryHitAndOpensTheFirst) {
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "lunch"}, {"30E70002.RCV", "pear"}, {"30E70003.RCV", "lunch again"}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  inbox.Box()->SelectOnly(1);
  WhenModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("263")->setText("lunch");
    static_cast<QDialog*>(modal)->accept();
  });
  // The search selects both hits and opens one message window.
  inbox.OnCommand(CMD_TEXT_SEARCH);
  EXPECT_TRUE(inbox.HasSearchHits());
  std::vector<int> rows = inbox.Box()->SelectedRows();
  ASSERT_EQ(rows.size(), 2u);
  for (int row : rows) EXPECT_NE(inbox.RowTextAt(row).find("lunch"), std::string::npos);
  ASSERT_EQ(inbox.OpenWindows().size(), 1u);
  // After the selection is cleared, select-hits brings back the same rows as the search chose.
  inbox.Box()->UnselectAll();
  inbox.OnCommand(CMD_SELECT_HITS);
  EXPECT_EQ(inbox.Box()->SelectedRows(), rows);
}

// Adds two folders to the fixture, "Work" in F001 with one message and "Home" in F002 with two,
// plus a one-message inbox.
class FolderPagesTest : public IndexViewsTest {
 protected:
  void SetUp() override {
    IndexViewsTest::SetUp();
    auto s = UserSettings::Defaults();
    SetField(s.popHost, "127.0.0.1");
    SetField(s.popPassword, "pw");
    // The settings are saved as mail.cfg in the working directory, where the window's profile
    // finds them.
    s.autoCheck = 0;  // the window's retrieval thread reaches for no server
    ASSERT_TRUE(SaveSettings(s, dir / "mail.cfg"));
    WriteList("mail/F001", "folder.ndx", {{"30E70001.RCV", "kept"}});
    WriteList("mail/F002", "folder.ndx", {{"30E70002.RCV", "k1"}, {"30E70003.RCV", "k2"}});
    // Each folder line holds fields separated by \x01 and ends in "\r\n"; its last field is the
    // folder's new count, 0 for Work and 2 for Home. The literal is split after each \x01 that
    // comes before "F" or "0", because otherwise the hex escape would take those characters into
    // itself.
    dir.Write("mail/folders.ndx", "Work\x01W\x01" "F001\x01Y\x01" "0\r\nHome\x01H\x01" "F002\x01N\x01" "2\r\n");
    WriteList("mail", "ostr.ndx", {{"30E70004.RCV", "in"}});
  }
  // The page tabs are told apart from any other tab widget by having their tabs at the bottom;
  // nullptr when no such widget exists.
  QTabWidget* MinorTabs(ui::MailWin& w) {
    for (auto* tabs : w.findChildren<QTabWidget*>())
      if (tabs->tabPosition() == QTabWidget::South) return tabs;
    return nullptr;
  }
  // Selects every folder row and opens them, one page for each folder.
  void OpenBoth(ui::MailWin& window) {
    auto* folders = window.FolderIndex();
    folders->Box()->SelectAllRows();
    folders->OnCommand(1000);
    ASSERT_EQ(window.FolderViews().size(), 2u);
  }
};

TEST_F(FolderPagesTest, StatusLinesAndClosingTheFirstOfTwoPagesRenumbersTheSecond) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  // Pages 0 to 2 are always the inbox, the outbox and the folder index; folder pages follow from
  // slot 3.
  EXPECT_EQ(window.PageStatusLine(0), "Inbox: 1 messages");
  EXPECT_EQ(window.PageStatusLine(1), "Outbox: 0 messages");
  EXPECT_EQ(window.PageStatusLine(2), "Folder Master Index: 2 folders");
  OpenBoth(window);
  // Opening cleared the new count of "Home" and saved the list.
  EXPECT_NE(dir.Read("mail/folders.ndx").find("F002\x01N\x01" "0"), std::string::npos);
  const store::FolderEntry* second = window.FolderViews()[1]->Folder();
  // Folders are listed by description: "Home" opens first.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.PageStatusLine(4) == "Work: 1 messages"; }));
  EXPECT_EQ(window.PageStatusLine(3), "Home: 2 messages");
  auto* tabs = MinorTabs(window);
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->currentIndex(), 4);

  // Selects Home's row, and command 1055 closes Home's page, so Work moves down into slot 3.
  window.FolderIndex()->Box()->SelectOnly(window.FolderIndex()->RowOf(window.FolderViews()[0]->Folder()));
  window.FolderIndex()->OnCommand(1055);
  ASSERT_EQ(window.FolderViews().size(), 1u);
  EXPECT_EQ(window.FolderViews()[0]->Folder(), second);
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(window.PageStatusLine(3), "Work: 1 messages");
  // The window list reaches the renumbered page in slot 3.
  window.OnCommand(kWindowListBase + 300);
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_EQ(window.CurrentView(), window.FolderViews()[0]);
  // "~Close selected" on a folder page closes that page and shows the folder page.
  window.OnCommand(CMD_CLOSE_SELECTED);
  EXPECT_TRUE(window.FolderViews().empty());
  EXPECT_EQ(tabs->currentIndex(), 2);
}

TEST_F(FolderPagesTest, MenuPreparationFollowsTheCurrentView) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.OnCommand(kWindowListBase);  // the inbox page
  // Runs the menu's preparation for the named submenu as opening it would.
  auto prepare = [&](const char* title) { window.Menu()->onPrepare(title, nullptr); };
  prepare("~Message");
  // With no row selected and no window open, open, delete and close-all are greyed.
  EXPECT_FALSE(window.Menu()->Item(CMD_OPEN)->isEnabled());
  EXPECT_FALSE(window.Menu()->Item(CMD_DELETE)->isEnabled());
  EXPECT_FALSE(window.Menu()->Item(CMD_CLOSE_ALL)->isEnabled());
  window.Inbox()->Box()->SelectOnly(0);
  prepare("~Message");
  EXPECT_TRUE(window.Menu()->Item(CMD_OPEN)->isEnabled());
  EXPECT_TRUE(window.Menu()->Item(CMD_DELETE)->isEnabled());
  EXPECT_FALSE(window.Menu()->Item(CMD_CLOSE_SELECTED)->isEnabled());
  window.OnCommand(CMD_OPEN);
  prepare("~Message");
  EXPECT_FALSE(window.Menu()->Item(CMD_OPEN)->isEnabled());  // every selected row is open
  EXPECT_TRUE(window.Menu()->Item(CMD_CLOSE_SELECTED)->isEnabled());
  EXPECT_TRUE(window.Menu()->Item(CMD_CLOSE_ALL)->isEnabled());
  prepare("~List");
  // No text search has been made, so select-hits is greyed.
  EXPECT_FALSE(window.Menu()->Item(CMD_SELECT_HITS)->isEnabled());
  window.OnCommand(CMD_CLOSE_ALL);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->OpenWindows().empty(); }));
  // Deleting from the menu is a row command: on the folder page it leaves the folders alone.
  window.OnCommand(CMD_FOLDER_INDEX);
  window.FolderIndex()->Box()->SelectAllRows();
  // Deleting from the menu on the folder page asks no question and removes no folder.
  window.OnCommand(CMD_DELETE);
  EXPECT_EQ(window.FolderIndex()->RowCount(), 2);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// A command's menu item, keys and tool-bar button are one action: greyed together whenever what
// the menu's rule looks at changes, with no menu opened.
TEST_F(FolderPagesTest, EachCommandsMenuItemKeysAndButtonAreOneAction) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  // Each main accelerator's keys must land on the very action the menu holds for its command.
  for (const Accelerator& a : kMainAccelerators) {
    SCOPED_TRACE(std::string(a.keys));
    QAction* item = window.Menu()->Item(a.command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(testing_support::ActionWithKey(window, a.keys), item);
  }
  auto buttonsFollowTheirItems = [&] {
    for (const ToolbarButton& b : kMainToolbar) {
      QAction* item = window.Menu()->Item(b.command);
      ASSERT_NE(item, nullptr) << b.bitmap;
      QWidget* button = window.Tools()->widgetForAction(item);
      ASSERT_NE(button, nullptr) << b.bitmap;
      EXPECT_EQ(button->isEnabled(), item->isEnabled()) << b.bitmap;
    }
  };
  struct Row {
    const char* name;
    std::function<void()> change;
    bool rowCommands;  // open, print, copy, move and delete apply
  };
  // The rows run in order, each change building on the last: "back on the inbox" keeps the row
  // selected two steps before, so the row commands apply again.
  const Row rows[] = {
      {"inbox, nothing selected", [&] { window.OnCommand(WindowListCommand(0, 0)); window.Inbox()->Box()->UnselectAll(); }, false},
      {"inbox, a row selected", [&] { window.Inbox()->Box()->SelectOnly(0); }, true},
      {"the folder page", [&] { window.OnCommand(CMD_FOLDER_INDEX); }, false},
      {"back on the inbox", [&] { window.OnCommand(WindowListCommand(0, 0)); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    // The items are checked without preparing any menu, so their state must follow each change on
    // its own.
    for (int command : {CMD_PRINT_FORMATTED, CMD_PRINT_DRAFT, CMD_COPY_TO_FOLDER, CMD_MOVE_TO_FOLDER, CMD_DELETE})
      EXPECT_EQ(window.Menu()->Item(command)->isEnabled(), row.rowCommands) << command;
    buttonsFollowTheirItems();
  }
}

TEST_F(FolderPagesTest, DeletingAFolderWhosePageIsOpenClosesThePageFirst) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  OpenBoth(window);
  auto* folders = window.FolderIndex();
  const store::FolderEntry* home = nullptr;
  for (auto& f : folders->Folders()->entries)
    if (f.description == "Home") home = &f;
  folders->Box()->SelectOnly(folders->RowOf(home));
  // Command 1050 deletes the selected folders. Both questions get the default answer, which is OK
  // here: first the count of folders, then the named folder with its message count.
  folders->OnCommand(1050);  // both questions answered OK
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "You have requested to delete 1 message folder.\n\nAre you sure you wish to delete the marked folder?\n\n");
  EXPECT_EQ(dialogs.Boxes()[1].text, "The folder described as \"Home\" contains 2 messages.\n\nDelete this folder?\n\n");
  ASSERT_EQ(window.FolderViews().size(), 1u);
  EXPECT_EQ(window.FolderViews()[0]->Folder()->description, "Work");
  EXPECT_EQ(folders->RowCount(), 1);
  // Home's page is closed, its directory removed and its line gone from the saved folder list.
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/F002"));
  EXPECT_EQ(dir.Read("mail/folders.ndx").find("Home"), std::string::npos);
  EXPECT_EQ(window.PageStatusLine(2), "Folder Master Index: 1 folders");
}

TEST_F(FolderPagesTest, MovingIntoAFolderThatHoldsTheFirstFileMovesOnlyTheSecond) {
  // F001 already holds 30E70001.RCV from SetUp, so its name clashes; 30E70005.RCV does not.
  WriteList("mail", "ostr.ndx", {{"30E70001.RCV", "clash"}, {"30E70005.RCV", "fresh"}});
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Inbox()->Box()->SelectAllRows();
  // MoveCopyMenuCommand(true, 0) moves the selected rows to the first folder offered.
  window.Inbox()->OnCommand(MoveCopyMenuCommand(true, 0));  // "Work" already holds 30E70001.RCV
  // The clashing message stays in the inbox list and on disk; only the other is moved.
  ASSERT_EQ(window.Inbox()->RowCount(), 1);
  EXPECT_TRUE(store::FindMailEntry(*window.Inbox()->List(), "30E70001.RCV"));
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/30E70001.RCV"));
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/F001/30E70005.RCV"));
  // The moved message arrives with a blank status and is no longer in the inbox index.
  EXPECT_EQ(StatusOf("mail/F001/folder.ndx", "30E70005.RCV"), " ");
  EXPECT_EQ(StatusOf("mail/ostr.ndx", "30E70005.RCV"), "?");
}

TEST_F(FolderPagesTest, MoveToASubmenuFolderAndLogOutEmptiesTheViews) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Inbox()->Box()->SelectOnly(0);
  window.Inbox()->OnCommand(MoveCopyMenuCommand(true, 0));  // "Work", the only submenu folder
  EXPECT_EQ(window.Inbox()->RowCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/F001/30E70004.RCV"));
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/30E70004.RCV"));
  EXPECT_EQ(window.PageStatusLine(0), "Inbox: 0 messages");

  OpenBoth(window);
  // UM_LOGOUT closes every folder page and empties the folder index, and the status line shows 0
  // folders.
  window.Post(UM_LOGOUT, 0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.FolderViews().empty(); }));
  EXPECT_EQ(window.FolderIndex()->RowCount(), 0);
  EXPECT_EQ(window.PageStatusLine(2), "Folder Master Index: 0 folders");
}

}  // namespace

namespace {

// The folder's new count is 0 after start-up; only the post raises it.
TEST_F(FolderPagesTest, FilteredMailRaisesTheFolderNewCountOnTheWindowThread) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  auto* folders = window.FolderIndex()->Folders();
  auto find = [&](const char* dir) {
    return folders->entries.FindIf([&](const store::FolderEntry& e) { return e.directory == dir; });
  };
  ASSERT_NE(find("F001"), nullptr);
  EXPECT_EQ(find("F001")->newCount, 0);
  // As the filters post it from the retrieval thread: the folder's directory and the messages filed.
  window.FolderIndex()->Post(shell::UM_FOLDERUPDATED, 0, 0, kit::MakePayload(addressing::FolderUpdate{"f001", 2}));
  ASSERT_TRUE(ProcessEventsUntil([&] { return find("F001")->newCount == 2; }));
}

}  // namespace

namespace {

// Menu entries as text, with each separator written "-", so a whole menu can be compared in one
// list.
QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
  return texts;
}

TEST_F(FolderPagesTest, TheWindowMenuListsEveryViewAndItsOpenWindows) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  OpenBoth(window);
  auto* inbox = window.Inbox();
  inbox->Box()->SelectOnly(0);
  inbox->OnCommand(1000);
  ASSERT_EQ(inbox->OpenWindows().size(), 1u);

  QMenu* menu = window.Menu()->Submenu("~Window");
  ASSERT_TRUE(menu);
  // The window menu is built when it is about to show, so the test emits the signal itself.
  emit menu->aboutToShow();
  EXPECT_EQ(Texts(menu), (QStringList{"&Tile", "&Cascade", "-", "&Inbox message index", "&Outbox message index",
                                      "&1 - Home", "&2 - Work", "-", "&Folder index"}));
  // The inbox item has an open message window, so it becomes a submenu: "&0 - Index" for the page,
  // then one item per window.
  QMenu* sub = menu->actions()[3]->menu();
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->actions().size(), 2);
  EXPECT_EQ(sub->actions()[0]->text(), "&0 - Index");
  EXPECT_TRUE(sub->actions()[1]->text().startsWith("&1 - "));
  // A plain item goes to its view's page; the list is rebuilt each time the menu opens.
  menu->actions()[6]->trigger();
  EXPECT_EQ(window.CurrentView(), window.FolderViews()[1]);
  emit menu->aboutToShow();
  // Showing the menu again rebuilds it: still 9 entries, nothing added twice.
  EXPECT_EQ(Texts(menu).size(), 9);
}

}  // namespace

namespace {

TEST_F(FolderPagesTest, TileAndCascadeArrangeTheOpenMessageWindows) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  OpenBoth(window);
  auto* home = window.FolderViews()[0];
  home->Box()->SelectAllRows();
  // The call is made through BaseMainForm to reach that class's OnCommand on the folder page.
  static_cast<ui::BaseMainForm*>(home)->OnCommand(1000);
  window.Inbox()->Box()->SelectOnly(0);
  window.Inbox()->OnCommand(1000);
  ASSERT_EQ(home->OpenWindows().size(), 2u);
  // Order of all: the inbox window first, then Home's two windows.
  auto all = window.Inbox()->OpenWindows();
  for (QWidget* w : home->OpenWindows()) all.push_back(w);
  ASSERT_EQ(all.size(), 3u);

  // Command 801 tiles: the inbox window is alone and taller in the first column, while Home's two
  // share the next column, one above the other.
  window.OnCommand(801);  // tile: the inbox window has the first column to itself
  EXPECT_EQ(all[1]->x(), all[2]->x());
  EXPECT_LT(all[0]->x(), all[1]->x());
  EXPECT_LT(all[1]->y(), all[2]->y());
  EXPECT_GT(all[0]->height(), all[1]->height());

  // Command 802 cascades: each window a step right and down, all of one size.
  window.OnCommand(802);  // cascade: each next window a step right and down
  EXPECT_LT(all[0]->x(), all[1]->x());
  EXPECT_LT(all[0]->y(), all[1]->y());
  EXPECT_LT(all[1]->y(), all[2]->y());
  EXPECT_EQ(all[0]->size(), all[2]->size());
}

}  // namespace

namespace {

TEST_F(FolderPagesTest, StoredListColoursAreApplied) {
  {
    ProgramProfile stored("OSTRC.INI");
    stored.SetForegroundColor(1);  // blue
    stored.SetBackgroundColor(6);  // yellow
  }
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  QPalette p = window.Inbox()->Box()->palette();
  // Colour 1 gives pure blue text, and colour 6 gives a pure yellow base.
  EXPECT_EQ(p.color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(p.color(QPalette::Base), QColor(255, 255, 0));
}

}  // namespace
