/*
 * Drives the mail program's message windows through real Qt widgets inside a temporary working
 * directory. Each test writes message files and an index under mail, loads an index view, opens a
 * row into a window, then issues window commands, keys or tool-bar clicks. Handlers registered
 * with WhenModal before a command answer the modal dialogs it shows, and the fixture's
 * ScriptedDialogs gives the message boxes and alarms, so nothing waits for a user. Results are
 * checked in the window's panes and menu states, the view's rows and open windows, and the files
 * and settings profile left on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "addressing/AddressBook.h"
#include "addressing/MailAddress.h"
#include "compose/MessageCommands.h"
#include "compose/MessageWindowSettings.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageToolBar.h"
#include "compose/ui/MessageWin.h"
#include "controls/ui/HintBubble.h"
#include "editor/ui/MleWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/CellBox.h"
#include "shell/Commands.h"
#include "shell/Session.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/OutBoxForm.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MessageCounter.h"
#include "support/IndexedMessages.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "work/PrintThread.h"
#include "editor/ui/Editor.h"
#include "spelling/WordListFormat.h"
#include "support/ActionKeys.h"
#include "support/ScopedEnvironment.h"

using namespace shell;
using compose::ui::MessageWin;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WorkingDirectory;

namespace {

using Message = testing_support::IndexedMessage;

// Builds a minimal stored message whose body repeats the subject. The text search test relies on
// that repetition, because its hits come from body text. The header block and the body are
// separated by exactly one empty line, the "\n\n" that later tests search for.
std::string Plain(const std::string& subject, const std::string& from = "Ann Example <ann@example.org>") {
  return "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: " + from + "\nSubject: " + subject +
         "\nTo: me@example.org\n\nHello, this is " + subject + ".\n";
}

// Gives every test a fresh temporary directory as its working directory, an empty scripted-dialog
// recorder and a settings profile file inside that directory. Relative paths such as
// "mail/ostr.ndx", "saved.txt" or "Attached" therefore all land in the temporary tree.
class MessageWindowsTest : public ::testing::Test {
 protected:
  // Settings and startup options are global, so they are reset here. Otherwise a change one test
  // makes, such as confirmDeleteViewer, attachDirectory or showHeadersNow, would carry into the
  // next test.
  void SetUp() override {
    // Makes sure an application object exists before any widget is built.
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
    // Registers the fixture's profile under the placement key, so windows store and read their
    // positions and sizes in the temporary OSTRC.INI.
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, &profile);
  }
  void TearDown() override {
    // Unregisters the profile because it is a fixture member that is destroyed with the test. A
    // registry entry left behind would point at a dead object.
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, static_cast<kit::Profile*>(nullptr));
  }
  // Message files and their index in "mail", in row order (first message first).
  void WriteList(const std::vector<Message>& messages) { testing_support::WriteIndexedMessages(dir, "mail/ostr.ndx", messages); }
  // Opens the row of `name` in the view and gives its window.
  MessageWin* Open(ui::IndexForm& view, const std::string& name) {
    // Selects only that one row, so the command below acts on exactly this entry.
    view.Box()->SelectOnly(view.RowOf(store::FindMailEntry(*view.List(), name)));
    std::size_t before = view.OpenWindows().size();
    // Issues command 1000 to the view. The window count is compared rather than the command's
    // result, because the window is only observable through OpenWindows.
    view.OnCommand(1000);
    // A null result means the command did not add exactly one window. Callers assert on this
    // before using the window.
    if (view.OpenWindows().size() != before + 1) return nullptr;
    // The newest window is last in OpenWindows. The cast yields null if that window is not a
    // MessageWin.
    return dynamic_cast<MessageWin*>(view.OpenWindows().back());
  }
  // Puts the anchor at `from` and the cursor at `from + length`. For example, Select(pane, 0, 3)
  // selects the first three characters of the pane.
  static void Select(editor::ui::MleWindow* pane, int from, int length) {
    QTextCursor c = pane->textCursor();
    c.setPosition(from);
    c.setPosition(from + length, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
  }

  // Member order matters. dir is built first, so the working-directory switch and the profile path
  // both refer to a directory that exists. In reverse order, cwd is restored before the directory
  // is removed.
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  // Holds the message boxes and alarms shown during the test, and the answer the next box
  // receives.
  ScriptedDialogs dialogs;
  kit::Profile profile{dir / "OSTRC.INI"};
};

TEST_F(MessageWindowsTest, OpeningARowShowsTheMessageWindowWithTheMessage) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->PositionKey(), "InBox1");
  // The title is four spaces, then the subject, " - ", the From value and the file name in
  // brackets.
  EXPECT_EQ(w->windowTitle(), "    one - Ann Example <ann@example.org> [30E70001.RCV]");
  EXPECT_EQ(w->Form()->MessagePane()->Text(), std::string(Plain("one")).insert(Plain("one").find("\n\n") + 1, ""));
  EXPECT_TRUE(w->Form()->MessagePane()->ReadOnly());
  ASSERT_NE(w->ToolBar(), nullptr);
  // The message tool bar has 20 buttons. The same count appears later as 20 hints.
  EXPECT_EQ(w->ToolBar()->Buttons().size(), 20u);
  // Headers hidden: the pane opens at the body.
  EXPECT_EQ(std::size_t(w->Form()->MessagePane()->textCursor().blockNumber()), w->Form()->BodyLine());
  // A second window gets the next number, so its own position key.
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}});
  // The index was rewritten with a second entry, so the view must reload before that row can be
  // opened.
  inbox.ReloadList();
  MessageWin* second = Open(inbox, "30E70002.RCV");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->PositionKey(), "InBox2");
  // Closing may finish only after events are processed, so the view's window list is polled below
  // rather than checked at once.
  w->close();
  second->close();
  EXPECT_TRUE(ProcessEventsUntil([&] { return inbox.OpenWindows().empty(); }));
}

// A command's menu item, keys and tool-bar button are one action, greyed together: a message being
// written has no next message, nothing to forward, no header display to switch.
TEST_F(MessageWindowsTest, EachCommandsMenuItemKeysAndButtonShareOneState) {
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  // A QPointer turns null once the window is destroyed. The test uses this to tell that the window
  // survived the key press and then went away on close.
  QPointer<MessageWin> w = Open(inbox, "30E70001.RCV");
  ASSERT_TRUE(w);
  // Each accelerator's key sequence must lead to the very QAction of its menu item, not to a
  // separate action with its own enabled state.
  for (const compose::MessageAccelerator& a : compose::kMessageAccelerators) {
    SCOPED_TRACE(std::string(a.keys));
    ASSERT_NE(w->MenuItem(a.command), nullptr);
    EXPECT_EQ(testing_support::ActionWithKey(*w, a.keys), w->MenuItem(a.command));
  }
  auto buttonsFollowTheirItems = [&] {
    for (std::size_t i = 0; i < compose::kMessageToolbar.size(); ++i) {
      const int command = compose::kMessageToolbar[i].command;
      QAction* item = testing_support::MenuAction(*w, command);
      if (!item) item = w->MenuItem(command);  // a button without a menu item
      ASSERT_NE(item, nullptr) << i;
      // Buttons are indexed in kMessageToolbar order, so button i is compared with the action for
      // that table entry's command.
      EXPECT_EQ(w->ToolBar()->Buttons()[i]->isEnabled(), item->isEnabled()) << i;
    }
  };
  buttonsFollowTheirItems();
  EXPECT_TRUE(w->MenuItem(compose::MC_NEXT)->isEnabled());
  // The reply shows a modal dialog. Accepting it lets MC_REPLY finish and turn the window into one
  // that writes.
  WhenModal([](QWidget* header) { static_cast<QDialog*>(header)->accept(); });
  w->OnCommand(compose::MC_REPLY);  // the window now writes the reply
  ASSERT_TRUE(w->Form()->Writing());
  for (int command : {compose::MC_NEXT, compose::MC_FORWARD, compose::MC_DELETE_NEXT, compose::MC_HEADER_DISPLAY})
    EXPECT_FALSE(w->MenuItem(command)->isEnabled()) << command;
  buttonsFollowTheirItems();
  // The key of a greyed command does nothing.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w->Form()->ActivePane(), Qt::Key_Plus, Qt::ControlModifier);  // delete, go to next
  // The row count stays at 2, which proves the disabled command's key press deleted nothing.
  EXPECT_EQ(inbox.RowCount(), 2);
  EXPECT_TRUE(w);
  // Marks the reply text as unmodified before the window is closed.
  w->Form()->ReplyPane()->SetModified(false);
  w->close();
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w; }));
}

TEST_F(MessageWindowsTest, StepsThroughTheViewAndDeleteNextOnTheLastEntryClosesTheWindow) {
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}, {"30E70003.RCV", Plain("three")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  // Names are taken from the loaded rows, not from the literals, so the test follows the view's
  // own row order.
  const std::string first = inbox.EntryAt(0)->fileName(), second = inbox.EntryAt(1)->fileName(),
                    third = inbox.EntryAt(2)->fileName();
  QPointer<MessageWin> w = Open(inbox, first);
  ASSERT_TRUE(w);
  w->OnCommand(compose::MC_NEXT);
  EXPECT_EQ(w->EntryFileName(), second);
  EXPECT_EQ(store::FindMailEntry(*inbox.List(), second)->status(), 'Y');  // marked read as it is shown
  EXPECT_TRUE(inbox.IsOpen(*store::FindMailEntry(*inbox.List(), second)));
  // After stepping, the view counts only the newly shown entry as open. The one the window left is
  // released.
  EXPECT_FALSE(inbox.IsOpen(*store::FindMailEntry(*inbox.List(), first)));
  w->OnCommand(compose::MC_NEXT);
  EXPECT_EQ(w->EntryFileName(), third);
  // Plain "next" on the last entry: the alarm, and the window stays.
  w->OnCommand(compose::MC_NEXT);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  EXPECT_EQ(w->EntryFileName(), third);
  w->OnCommand(compose::MC_PREVIOUS);
  EXPECT_EQ(w->EntryFileName(), second);
  // Delete and go to the next: asked first (the box's first button is OK).
  w->OnCommand(compose::MC_DELETE_NEXT);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Mail Item Delete");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Delete the currently displayed message?");
  EXPECT_EQ(w->EntryFileName(), third);
  EXPECT_EQ(inbox.RowCount(), 2);
  // Delete-next removed the second entry's file and row, and the window moved on to the third.
  EXPECT_FALSE(std::filesystem::exists(dir / ("mail/" + second)));
  // Cancel keeps everything.
  dialogs.Answer(kit::MBID_CANCEL);
  w->OnCommand(compose::MC_DELETE_NEXT);
  EXPECT_EQ(inbox.RowCount(), 2);
  // On the last entry it deletes it and closes the window.
  w->OnCommand(compose::MC_DELETE_NEXT);
  EXPECT_EQ(inbox.RowCount(), 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w && inbox.OpenWindows().empty(); }));
  // What the index file holds agrees.
  auto list = store::LoadMailList(dir / "mail/ostr.ndx");
  EXPECT_EQ(list->entries.Count(), 1u);
}

TEST_F(MessageWindowsTest, SaveAsOfAShortSelectionWritesTheMessageFileALongerOneTheSelection) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  const std::string target = dir / "saved.txt";
  // Replaces the file chooser, so save-as writes to saved.txt with no dialog.
  w->chooseFile = [&](const QString&, bool) { return QString::fromStdString(target); };
  Select(w->Form()->MessagePane(), 0, 3);
  w->OnCommand(compose::MC_SAVE_AS);
  // With three characters selected, the whole message file is written, followed by "\n\n".
  EXPECT_EQ(dir.Read("saved.txt"), Plain("one") + "\n\n");
  // Six characters count; the file exists now, so the user is asked: append, dashed line preselected.
  Select(w->Form()->MessagePane(), 0, 6);
  WhenModal([](QWidget* modal) { modal->findChild<QPushButton*>("5102")->click(); });
  w->OnCommand(compose::MC_SAVE_AS);
  std::string dashes;
  for (int i = 0; i < 7; ++i) dashes += "----------";
  // The append adds "\r\n", 70 dashes (7 times 10), "\r\n\r\n", the six selected characters "Date:
  // " and a closing "\r\n\r\n".
  EXPECT_EQ(dir.Read("saved.txt"), Plain("one") + "\n\n" + "\r\n" + dashes + "\r\n\r\n" + "Date: \r\n\r\n");
  // Cancel in the question writes nothing.
  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  w->OnCommand(compose::MC_SAVE_AS);
  // Only the length is compared: it must equal the file size after the append, so the cancelled
  // save added nothing.
  EXPECT_EQ(dir.Read("saved.txt").size(), (Plain("one") + "\n\n\r\n" + dashes + "\r\n\r\nDate: \r\n\r\n").size());
  w->close();
}

TEST_F(MessageWindowsTest, SaveEmailAddressOffersTheSendersNameAndAddress) {
  // Covers three From forms: a name with the address in angle brackets, an address with the name
  // in parentheses, and a bare address, which gives an empty name.
  struct Case {
    const char* from;
    const char* name;
    const char* address;
  } cases[] = {
      {"Ann Example <ann@example.org>", "Ann Example", "ann@example.org"},
      {"bob@example.org (Bob Builder)", "Bob Builder", "bob@example.org"},
      {"carol@example.org", "", "carol@example.org"},
  };
  addressing::AddressBook book;
  // The window saves into whichever address book is registered under this key, so the test's local
  // book receives the three entries.
  kit::ObjectRegistry::Instance().PutObject(addressing::kAddressBookObject, &book);
  int n = 0;
  for (const Case& c : cases) {
    // Each case uses a new file name (30E70001.RCV, 30E70002.RCV, ...) and rewrites the index with
    // just that one message.
    std::string name = "30E7000" + std::to_string(++n) + ".RCV";
    WriteList({{name, Plain("hi", c.from)}});
    ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
    inbox.LoadRows();
    MessageWin* w = Open(inbox, name);
    ASSERT_NE(w, nullptr);
    QString shownName, shownAddress;
    WhenModal([&](QWidget* modal) {
      shownName = modal->findChild<QLineEdit*>("852")->text();
      shownAddress = modal->findChild<QLineEdit*>("853")->text();
      static_cast<QDialog*>(modal)->accept();
    });
    w->OnCommand(compose::MC_SAVE_ADDRESS);
    EXPECT_EQ(shownName.toStdString(), c.name) << c.from;
    EXPECT_EQ(shownAddress.toStdString(), c.address) << c.from;
    w->close();
    // Waits for the window to go before the next case builds a new view over the rewritten index.
    ProcessEventsUntil([&] { return inbox.OpenWindows().empty(); });
  }
  EXPECT_EQ(book.Count(), 3u);
  // The saved book is also written to ostr.adr in the working directory, and the parenthesised
  // case's address appears there.
  EXPECT_NE(dir.Read("ostr.adr").find("bob@example.org"), std::string::npos);
  kit::ObjectRegistry::Instance().PutObject(addressing::kAddressBookObject, static_cast<addressing::AddressBook*>(nullptr));
}

TEST_F(MessageWindowsTest, DetachKeepsEveryNameInsideTheAttachmentDirectory) {
  // Three encoded blocks carry the same content. Their names are a relative path climbing two
  // levels, an absolute path and a plain name.
  std::string text = Plain("files") +
                     "begin 644 ../../escaped.txt\n#86)C\n`\nend\n"
                     "begin 644 /tmp/absolute.txt\n#86)C\n`\nend\n"
                     "begin 644 plain.txt\n#86)C\n`\nend\n";
  WriteList({{"30E70001.RCV", text}});
  // attachDirectory is a fixed-size character array. snprintf fills it and cuts anything too long
  // for it.
  std::snprintf(CurrentSettings().attachDirectory, sizeof CurrentSettings().attachDirectory, "%s", "Attached");
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  w->OnCommand(compose::MC_DETACH);
  EXPECT_EQ(dir.Read("Attached/plain.txt"), "abc");
  // The climbing and absolute names are each reduced to their last part, so all three files end up
  // in Attached.
  EXPECT_EQ(dir.Read("Attached/escaped.txt"), "abc");
  EXPECT_EQ(dir.Read("Attached/absolute.txt"), "abc");
  // Neither the parent of the working directory nor the working directory itself received a file,
  // so no name reached outside Attached.
  EXPECT_FALSE(std::filesystem::exists(dir / "../escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.txt"));
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes().back().title, "File Creation Successful!");
  EXPECT_NE(dialogs.Boxes().back().text.find("Moved 3 attachments"), std::string::npos);
  w->close();
}

TEST_F(MessageWindowsTest, AwkwardMessagesAreShownWhole) {
  // One line of 1 << 20 = 1,048,576 characters.
  std::string bigLine(1 << 20, 'x');
  struct Case {
    const char* why;
    std::string text;
  } cases[] = {
      {"NULs and binary bytes", std::string("Subject: b\n\n\0\x01\x02\xff\xfe tail\n", 21)},
      {"invalid UTF-8", "Subject: \xc3\x28\n\nna\xefve \xe9t\xe9\n"},
      {"a line of a megabyte", "Subject: long\n\n" + bigLine + "\n"},
      {"no empty line", "Subject: only a header\nFrom: x"},
      {"empty file", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "30E7000" + std::to_string(++n) + ".RCV";
    WriteList({{name, c.text}});
    ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
    inbox.LoadRows();
    MessageWin* w = Open(inbox, name);
    ASSERT_NE(w, nullptr) << c.why;
    std::string shown = w->Form()->MessagePane()->Text();
    // Header and body as stored, with the LF that separates them; a text without that break is
    // shown after it.
    if (c.text.find("\n\n") != std::string::npos) {
      EXPECT_EQ(shown, c.text) << c.why;
    } else {
      EXPECT_EQ(shown.size(), c.text.size() + 1) << c.why;
      EXPECT_NE(shown.find(c.text), std::string::npos) << c.why;
    }
    // Switching the header display reloads the pane. Switching twice brings the window back to its
    // earlier display before it closes.
    w->OnCommand(compose::MC_HEADER_DISPLAY);  // reloads: still whole
    EXPECT_EQ(w->Form()->MessagePane()->Text(), shown) << c.why;
    w->OnCommand(compose::MC_HEADER_DISPLAY);
    w->close();
    ProcessEventsUntil([&] { return inbox.OpenWindows().empty(); });
  }
}

TEST_F(MessageWindowsTest, SettingsAreWrittenAndTheNextWindowReadsThem) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Form()->MessagePane()->WordWrap());
  w->OnCommand(compose::MC_WORD_WRAP);
  // Places the tool bar on the left, which lays its buttons out in a column, as checked below.
  w->OnCommand(compose::ToolbarPlaceCommand(compose::kToolbarLeft));
  w->OnCommand(compose::MC_BUTTONS);
  w->OnCommand(compose::MC_ALTERNATE_FONT);
  ASSERT_NE(w->ToolBar(), nullptr);
  EXPECT_TRUE(w->ToolBar()->Column());
  // A column: the 4th button sits 38 pixels below the 3rd.
  EXPECT_EQ(w->ToolBar()->Buttons()[3]->y() - w->ToolBar()->Buttons()[2]->y(), 38);
  // The size is set and the events processed before the close, so the closing window stores 800 by
  // 700 under its position key.
  w->resize(800, 700);
  QApplication::processEvents();
  w->close();
  ProcessEventsUntil([&] { return inbox.OpenWindows().empty(); });

  // The profile is read afresh from the file, so these checks see what was written to disk, not
  // cached values.
  kit::Profile reread(dir / "OSTRC.INI");
  EXPECT_EQ(reread.QueryInt("WRAPMSG", "."), 1);
  // Placing the tool bar on the left is stored as 3.
  EXPECT_EQ(reread.QueryInt("MSGTBLOC", "."), 3);
  EXPECT_EQ(reread.QueryInt("MSGTOOLBAR", "."), 1);
  EXPECT_EQ(reread.QueryInt("fBUTTONS", "."), 0);
  EXPECT_EQ(reread.QueryInt("FCURRFONT", "."), 0);
  EXPECT_EQ(reread.QueryIntPair("InBox1", "SIZE"), std::make_pair(800, 700));

  // The view is still alive, so reopening the same row builds a new window that reads the settings
  // stored above.
  w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Form()->MessagePane()->WordWrap());
  EXPECT_FALSE(w->Form()->ButtonsShown());
  EXPECT_TRUE(w->ToolBar()->Column());
  EXPECT_EQ(w->size(), QSize(800, 700));
  EXPECT_TRUE(w->PreparedMenu("~Options") != nullptr);
  EXPECT_TRUE(w->MenuItem(compose::MC_WORD_WRAP)->isChecked());
  EXPECT_TRUE(w->MenuItem(compose::MC_ALTERNATE_FONT)->isChecked());
  // The tool bar goes away and stays away.
  w->OnCommand(compose::MC_TOOLBAR_DISPLAY);
  EXPECT_EQ(w->ToolBar(), nullptr);
  // The tool-bar setting is already in the file before this window closes, so the toggle writes it
  // at once.
  EXPECT_EQ(kit::Profile(dir / "OSTRC.INI").QueryInt("MSGTOOLBAR", "."), 0);
  w->close();
}

TEST_F(MessageWindowsTest, MenuStateWhileReading) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  w->PreparedMenu("~Navigate");
  EXPECT_TRUE(w->MenuItem(compose::MC_NEXT)->isEnabled());
  // MC_NEXT_HIT stays disabled until the view has run a text search. The search test below shows
  // it enabled.
  EXPECT_FALSE(w->MenuItem(compose::MC_NEXT_HIT)->isEnabled());  // no text search made
  w->PreparedMenu("~Edit");
  EXPECT_FALSE(w->MenuItem(compose::MC_SPLIT)->isEnabled());  // the reply pane belongs to writing
  w->PreparedMenu("~Message");
  EXPECT_TRUE(w->MenuItem(compose::MC_SAVE_ADDRESS)->isEnabled());
  EXPECT_FALSE(w->MenuItem(compose::MC_ATTACH)->isEnabled());
  // Hint bubbles follow the setting; the first explains the reply.
  ASSERT_EQ(w->ToolBar()->Hints().size(), 20u);
  // Hint texts are multi-line strings, indexed in button order.
  EXPECT_EQ(w->ToolBar()->HintText(0), "Create a reply\nto the\ncurrent message");
  EXPECT_EQ(w->ToolBar()->HintText(14), "Switch to the\n\"next\" message in\nthe message index");
  // The header button while reading shows the header in its own dialog.
  QString header;
  WhenModal([&](QWidget* modal) {
    header = modal->windowTitle();
    static_cast<QDialog*>(modal)->accept();
  });
  w->Form()->Button(304)->click();
  EXPECT_EQ(header, "Message Header");
  // Showing the header dialog leaves the window's commands and this button enabled.
  EXPECT_TRUE(w->Form()->Button(1030)->isEnabled());
  EXPECT_TRUE(w->MenuItem(compose::MC_REPLY)->isEnabled());
  EXPECT_TRUE(w->MenuItem(compose::MC_FORWARD)->isEnabled());
  // "+" in the read-only pane steps; here there is no next entry.
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
  QApplication::sendEvent(w->Form()->MessagePane(), &plus);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  w->close();
}

TEST_F(MessageWindowsTest, PrintingQueuesTheMessageFileOrACopyOfTheSelection) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  work::PrintThread::Options options;
  // The print thread is not started, so jobs stay queued and Queued() counts them without printing
  // anything.
  options.startThread = false;
  work::PrintThread printer(kit::WindowRef{}, options);
  // Commands print through whichever thread is registered here. It is unregistered before the
  // local object goes out of scope.
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, &printer);
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  // With nothing selected, the message file itself is queued.
  w->OnCommand(compose::MC_PRINT_DRAFT);
  EXPECT_EQ(printer.Queued(), 1u);
  // Eight characters from the start, "Date: Th", are selected, so the second job is a temporary
  // copy of that selection.
  Select(w->Form()->MessagePane(), 0, 8);
  w->OnCommand(compose::MC_PRINT_FORMATTED);
  EXPECT_EQ(printer.Queued(), 2u);
  // The copy of the selection lies in the working directory, header first.
  std::string copy;
  // The copy's name is not known in advance, so it is found as the .tmp file in the working
  // directory.
  for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
    if (f.path().extension() == ".tmp") copy = f.path().filename().string();
  ASSERT_FALSE(copy.empty());
  // The copy ends with the eight selected characters, after whatever the window puts ahead of
  // them.
  EXPECT_EQ(dir.Read(copy).substr(dir.Read(copy).size() - 8), "Date: Th");
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, static_cast<work::PrintThread*>(nullptr));
  w->close();
}

TEST_F(MessageWindowsTest, WriteToFileAsksWithoutASelectionAndWritesTheWholeText) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  w->chooseFile = [&](const QString&, bool) { return QString::fromStdString(dir / "written.txt"); };
  // A "no" to the question leaves the target file uncreated, as the next check shows.
  dialogs.Answer(kit::MBID_NO);
  w->OnCommand(compose::MC_WRITE_TO_FILE);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "No Text Selected");
  EXPECT_EQ(dialogs.Boxes()[0].text, "No text selected.  Write the entire file?");
  EXPECT_FALSE(std::filesystem::exists(dir / "written.txt"));
  dialogs.Answer(kit::MBID_YES);
  w->OnCommand(compose::MC_WRITE_TO_FILE);
  // Unlike save-as, write-to-file copies the text exactly, with no trailing "\n\n".
  EXPECT_EQ(dir.Read("written.txt"), Plain("one"));
  w->close();
}

TEST_F(MessageWindowsTest, OutboxMessagesOpenInTheOutgoingWindowAndWindowsTileAndCascade) {
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}});
  ui::OutBoxForm outbox(nullptr, dir / "mail/ostr.ndx", ui::OutBoxForm::kOutbox);
  outbox.LoadRows();
  // Both rows are selected, so the command opens two windows, numbered OutBox1 and OutBox2 in row
  // order.
  outbox.Box()->SelectAllRows();
  static_cast<ui::BaseMainForm&>(outbox).OnCommand(1000);
  ASSERT_EQ(outbox.OpenWindows().size(), 2u);
  auto* first = dynamic_cast<compose::ui::OutMessageWin*>(outbox.OpenWindows()[0]);
  auto* second = dynamic_cast<compose::ui::OutMessageWin*>(outbox.OpenWindows()[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->PositionKey(), "OutBox1");
  EXPECT_EQ(second->PositionKey(), "OutBox2");
  EXPECT_EQ(first->Form()->Name(), "OutMessage");
  first->OnCommand(compose::MC_TILE);
  // After tiling the two windows sit in different places at the same size. After cascading the
  // second one is offset right and down.
  EXPECT_NE(first->pos(), second->pos());
  EXPECT_EQ(first->size(), second->size());  // two tiles of one desktop
  first->OnCommand(compose::MC_CASCADE);
  EXPECT_LT(first->pos().x(), second->pos().x());
  EXPECT_LT(first->pos().y(), second->pos().y());
  // Closes both windows through the view, so none outlive the view.
  outbox.CloseAllWindows();
}

TEST_F(MessageWindowsTest, CopyAndMoveToAFolderThroughTheView) {
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}});
  // An empty index for folder directory F001 and a folders index whose single line holds
  // \x01-separated fields name the only folder, Work.
  dir.Write("mail/F001/folder.ndx", "");
  dir.Write("mail/folders.ndx", "Work\x01W\x01" "F001\x01Y\x01" "0\r\n");
  ui::FolderIndexForm folders(nullptr, dir / "mail/folders.ndx");
  folders.LoadRows();
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  // The view is given the folder list, so the folder commands have a folder to pick from.
  inbox.SetFolders(&folders);
  inbox.LoadRows();
  QPointer<MessageWin> w = Open(inbox, "30E70001.RCV");
  ASSERT_TRUE(w);
  // Registers a handler that picks row 0 of the folder list in the next modal dialog and accepts
  // it. It runs once per use, so it is registered again before each command.
  auto pickFirst = [] {
    WhenModal([](QWidget* modal) {
      modal->findChild<QListWidget*>()->setCurrentRow(0);
      static_cast<QDialog*>(modal)->accept();
    });
  };
  pickFirst();
  w->OnCommand(compose::MC_COPY_TO_FOLDER);
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/F001/30E70001.RCV"));
  // A copy leaves the entry in the view, and the window stays open.
  EXPECT_EQ(inbox.RowCount(), 2);  // a copy stays
  EXPECT_TRUE(w);
  w->close();
  w = Open(inbox, "30E70002.RCV");
  ASSERT_TRUE(w);
  pickFirst();
  w->OnCommand(compose::MC_MOVE_TO_FOLDER);
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/F001/30E70002.RCV"));
  EXPECT_EQ(inbox.RowCount(), 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w; }));  // a move closes the window
}

TEST_F(MessageWindowsTest, TextSearchHitsAreSteppedThroughFromTheWindow) {
  WriteList({{"30E70001.RCV", Plain("apple")}, {"30E70002.RCV", Plain("pear")}, {"30E70003.RCV", Plain("apple pie")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  // The handler types "apple" into the search field and accepts. Plain puts the subject in the
  // body, so entries 1 and 3 match and entry 2, "pear", does not.
  WhenModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("263")->setText("apple");
    static_cast<QDialog*>(modal)->accept();
  });
  inbox.OnCommand(CMD_TEXT_SEARCH);
  ASSERT_EQ(inbox.OpenWindows().size(), 1u);  // the first hit opens
  auto* w = dynamic_cast<MessageWin*>(inbox.OpenWindows().front());
  ASSERT_NE(w, nullptr);
  const std::string first = w->EntryFileName();
  w->PreparedMenu("~Navigate");
  EXPECT_TRUE(w->MenuItem(compose::MC_NEXT_HIT)->isEnabled());
  w->OnCommand(compose::MC_NEXT_HIT);
  const std::string second = w->EntryFileName();
  EXPECT_NE(second, first);
  EXPECT_NE(second, "30E70002.RCV");  // the pear is no hit
  // There are only two hits, so a third step sounds the alarm and the window keeps showing the
  // second hit.
  w->OnCommand(compose::MC_NEXT_HIT);  // no third hit
  EXPECT_EQ(w->EntryFileName(), second);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  w->OnCommand(compose::MC_PREVIOUS_HIT);
  EXPECT_EQ(w->EntryFileName(), first);
  w->close();
}

TEST_F(MessageWindowsTest, KeysTheTextControlWouldClaimRunTheWindowsCommands) {
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  QPointer<MessageWin> w = Open(inbox, inbox.EntryAt(0)->fileName());
  ASSERT_TRUE(w);
  editor::ui::MleWindow* pane = w->Form()->MessagePane();
  ASSERT_TRUE(pane->ReadOnly());
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  pane->setFocus();
  // Cut copies from a read-only pane.
  QApplication::clipboard()->clear();
  pane->selectAll();
  // Shift+Delete is a cut. In the read-only pane it only copies, so the clipboard receives the
  // text while the pane keeps all of it.
  QTest::keyClick(pane, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("one")));
  // The selection still covers the whole text, so nothing was removed.
  EXPECT_EQ(pane->toPlainText().size(), pane->textCursor().selectedText().size());  // nothing cut
  // Ctrl+C closes the window.
  QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
  // The window may be hidden before it is destroyed, so either state counts as closed.
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w || !w->isVisible(); }));
}

TEST_F(MessageWindowsTest, PlusMinusAndDelStepAndDeleteInTheReadOnlyPane) {
  WriteList({{"30E70001.RCV", Plain("one")}, {"30E70002.RCV", Plain("two")}});
  // With this setting off, Del deletes without a message box, which the final check confirms.
  CurrentSettings().confirmDeleteViewer = 0;
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  const std::string first = inbox.EntryAt(0)->fileName(), second = inbox.EntryAt(1)->fileName();
  QPointer<MessageWin> w = Open(inbox, first);
  ASSERT_TRUE(w);
  editor::ui::MleWindow* pane = w->Form()->MessagePane();
  w->activateWindow();
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_Plus);
  EXPECT_EQ(w->EntryFileName(), second);
  QTest::keyClick(pane, Qt::Key_Minus);
  EXPECT_EQ(w->EntryFileName(), first);
  // Del deletes the shown message (no question asked here) and closes the window.
  QTest::keyClick(pane, Qt::Key_Delete);
  EXPECT_EQ(inbox.RowCount(), 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w; }));
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(MessageWindowsTest, TheWordAtTheCursorGoesToTheOpenerAsOneArgument) {
  // The word contains shell substitution syntax. If it reached a shell, a file named pwned would
  // be created in the working directory.
  const std::string word = "http://example.org/a?b=1;c=`touch${IFS}pwned`&d=$(touch${IFS}pwned)";
  WriteList({{"30E70001.RCV", "Subject: link\n\nsee " + word + " now\n"}});
  // The script writes its argument count and first argument to args.tmp, then renames it to args.
  // The wait below therefore never reads a half-written file.
  dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.Path() + "/args.tmp\"\nmv \"" + dir.Path() +
                          "/args.tmp\" \"" + dir.Path() + "/args\"\n");
  // The script must be executable for the window to run it as the opener.
  std::filesystem::permissions(dir / "opener", std::filesystem::perms::owner_all);
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  w->urlOpener = dir / "opener";
  editor::ui::MleWindow* pane = w->Form()->MessagePane();
  // find selects "http". Clearing the selection leaves the cursor inside the URL, so the word at
  // the cursor is the whole URL.
  QTextCursor at = pane->document()->find("http");
  at.clearSelection();
  pane->setTextCursor(at);
  w->OnCommand(compose::MC_BROWSER);
  ASSERT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(dir / "args"); }));
  // The expected output is "1" and the unchanged word, so the URL reached the opener as exactly
  // one argument, with nothing expanded.
  EXPECT_EQ(dir.Read("args"), "1\n" + word + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  // A word that would read as an option is not handed over.
  QTextCursor dash = pane->document()->find("now");
  pane->setTextCursor(dash);
  // find selected "now", so inserting replaces it with "--help". The cursor then moves one place
  // left so it lies inside that word.
  pane->insertPlainText("--help");
  std::filesystem::remove(dir / "args");
  QTextCursor back = pane->textCursor();
  back.movePosition(QTextCursor::Left);
  pane->setTextCursor(back);
  ASSERT_EQ(pane->WordAtCursor().toStdString(), "--help");
  w->OnCommand(compose::MC_FTP);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  // The second argument limits the wait. The check expects the limit to run out with no args file
  // written.
  EXPECT_FALSE(ProcessEventsUntil([&] { return std::filesystem::exists(dir / "args"); }, 300));
  w->close();
}

// Not a check: leaves a picture of a message window for anyone without a display
// (build/test/tests/shell/ui/message-window.png).
TEST_F(MessageWindowsTest, ScreenshotOfAMessageWindow) {
  // Headers are shown, so the picture includes the header lines as well as the body.
  CurrentSettings().showHeadersNow = 1;
  WriteList({{"30E70001.RCV",
              "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: Ann Example <ann@example.org>\nSubject: Minutes of "
              "Tuesday\nTo: me@example.org\n\nHello,\n\nhere are the minutes of Tuesday's meeting.\n\n"
              "1. The new mail server goes live on Monday.\n2. Lunch is at noon.\n\nAnn\n"}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  w->resize(760, 460);
  QApplication::processEvents();
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  // OSTR_SCREENSHOT_DIR, when set, replaces the build-time SCREENSHOT_DIR as the folder for the
  // picture.
  std::string target = std::string(bin ? bin : SCREENSHOT_DIR) + "/message-window.png";
  EXPECT_TRUE(w->grab().save(QString::fromStdString(target)));
  w->close();
}

}  // namespace

namespace {

TEST_F(MessageWindowsTest, ToolsMenuChecksSpellingInAnEditablePane) {
  // The main word list holds only "the", "fox" and "brown", so "Thhe" is the one unknown word.
  dir.Write("dict/OSTDICT.BIN", spelling::BuildMainWordList({"the", "fox", "brown"}));
  // Clears OSEDATA and points OSTDATA at dir/dict, where the word list was written. Both variables
  // are put back when these objects go out of scope.
  testing_support::ScopedEnvironment noOsedata("OSEDATA", std::nullopt);
  testing_support::ScopedEnvironment data("OSTDATA", dir / "dict");
  WriteList({{"30E70001.RCV", Plain("one")}});
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  MessageWin* w = Open(inbox, "30E70001.RCV");
  ASSERT_NE(w, nullptr);
  // A message being read cannot be changed: the tools are off and only sound the alarm.
  w->PreparedMenu("~Tools");
  EXPECT_FALSE(w->MenuItem(compose::MC_SPELL_FILE)->isEnabled());
  EXPECT_FALSE(w->MenuItem(compose::MC_THESAURUS)->isEnabled());
  EXPECT_FALSE(w->MenuItem(compose::MC_EDIT_EXTERNALLY)->isEnabled());
  w->OnCommand(compose::MC_SPELL_FILE);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);

  editor::ui::MleWindow* pane = w->ActivePane();
  // The read-only state is lifted and text is set directly, which makes the pane editable and
  // gives it one misspelling.
  pane->SetReadOnly(false);
  pane->SetText("Thhe brown fox\n");
  w->PreparedMenu("~Tools");
  EXPECT_TRUE(w->MenuItem(compose::MC_SPELL_FILE)->isEnabled());
  EXPECT_TRUE(w->MenuItem(compose::MC_EDIT_EXTERNALLY)->isEnabled());
  EXPECT_FALSE(w->MenuItem(compose::MC_SPELL_BLOCK)->isEnabled());  // nothing selected
  // The handler checks the dialog names the unknown word, then picks the first suggestion. With it
  // picked, the pane reads "The brown fox".
  WhenModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Suggested Spellings for \"Thhe\"");
    d->findChild<QListWidget*>("picklist")->setCurrentRow(0);
    d->findChild<QPushButton*>("OK")->click();
  });
  w->OnCommand(compose::MC_SPELL_FILE);
  EXPECT_EQ(pane->Text(), "The brown fox\n");

  // "~Edit file..." opens the program's editor on the file the user picks.
  dir.Write("notes.txt", "notes\n");
  // The dialog hooks are global. A copy is kept and restored right after the command, so later
  // code sees the normal dialogs.
  editor::ui::EditorFileDialogs saved = editor::ui::FileDialogs();
  editor::ui::FileDialogs().openFiles = [&](QWidget*, const QString&) {
    return QStringList{QString::fromStdString(dir / "notes.txt")};
  };
  w->OnCommand(compose::MC_EDIT_FILE);
  editor::ui::FileDialogs() = saved;
  QPointer<editor::ui::Editor> opened;
  // The editor opens as a separate top-level widget, so it is found among all top-level widgets
  // rather than through the message window.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* e = dynamic_cast<editor::ui::Editor*>(top)) opened = e;
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened->FileName(), dir / "notes.txt");
  EXPECT_EQ(opened->Pane()->Text(), "notes\n");
  // The editor is destroyed here, so it cannot show up in a later scan of top-level widgets.
  delete opened.data();
  w->close();
}

}  // namespace
