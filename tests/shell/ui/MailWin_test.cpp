/*
 * Tests the main mail window against a temporary profile. Each test writes a saved settings file
 * and any mail, index or draft files into a TempDir that is also the working directory. It then
 * builds a ProgramProfile and a MailWin and drives the window with posted messages, commands and
 * key presses, waiting on the event loop through ProcessEventsUntil. ScriptedDialogs answers
 * message boxes in the order the answers were queued and records every box shown, while WhenModal
 * and WhenModalTitled run a callback inside a modal dialog that opens during the next call.
 * MailWinEditorsTest also replaces the editor's file-dialog hooks for each test and restores them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "controls/ui/CalcWin.h"
#include "controls/ui/CalendarWin.h"
#include "dialogs/ui/PrinterSettingsForm.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "editor/ui/Editor.h"
#include "editor/ui/MleWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/ui/CellBox.h"
#include "shell/Commands.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MailtoRequest.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/StatusBar.h"
#include "store/IndexLine.h"
#include "store/StoreLayout.h"
#include "support/ModalScript.h"
#include "support/NotificationListener.h"
#include "support/ProgramRun.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "support/SessionBus.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"
#include "work/PrintThread.h"
#include "work/ui/DocumentPrinter.h"

using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

class MailWinTest : public ::testing::Test {
 protected:
  // Resets the process-wide settings and startup options before every test, so a value one test
  // changes, such as confirmExit or desktop.newMailNotification, cannot reach the next test run in
  // the same process.
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // A profile that is not on its first run: saved settings with a host, so no log-in is asked.
  void WriteProfile(bool removeFromServer = false) {
    auto s = UserSettings::Defaults();
    SetField(s.popHost, "127.0.0.1");
    SetField(s.popPassword, "pw");
    s.autoCheck = 0;  // the window's retrieval thread reaches for no server
    // The settings store this as an integer flag, so the bool becomes 1 or 0;
    // ResetCounterKeyWorksOnlyWhileTheServerKeepsTheMail runs once with each value.
    s.removeFromServer = removeFromServer ? 1 : 0;
    ASSERT_TRUE(SaveSettings(s, dir / "mail.cfg"));
  }
  // Members are built in declaration order, so dir exists before cwd switches into it, and
  // "OSTRC.INI" and "mail/..." below resolve inside the temporary directory; destruction runs in
  // reverse, so cwd is left before dir is removed.
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  // Message boxes opened by the window are answered from this object's queue; a test queues an
  // answer before the command that shows the box.
  ScriptedDialogs dialogs;
};

TEST_F(MailWinTest, StartsWithTheInitialRunOrTheFirstRunPath) {
  WriteProfile();
  dir.Write("ostrsig.org", "-- \nsig\n");
  {
    ProgramProfile profile("OSTRC.INI");
    ui::MailWin window(profile);
    EXPECT_FALSE(window.FirstRun());
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
    EXPECT_EQ(dir.Read("ostr.sig"), "-- \nsig\n");  // seeded from the shipped copy
    EXPECT_EQ(window.PageStatusLine(0), "Inbox: 0 messages");
  }
  // Without mail.cfg the next window reports FirstRun(), which the second half checks.
  std::filesystem::remove(dir / "mail.cfg");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin first(profile);
  EXPECT_TRUE(first.FirstRun());
  dialogs.Answer(kit::MBID_NO);  // the default-font test
  first.show();
  // The first run opens the settings notebook; the initial run follows its closing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.SettingsWindow() != nullptr; }));
  // The notebook is open but the initial run has not happened; it waits for the notebook to close.
  EXPECT_FALSE(first.InitialRunDone());
  first.SettingsWindow()->Abort();
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.InitialRunDone(); }));
}

// The window's side of the desktop notifications, against a listener on a private session bus.
TEST_F(MailWinTest, NewMailIsAnnouncedOnTheDesktopUnlessSwitchedOffAndClickingBringsTheWindow) {
  testing_support::SessionBus bus;
  // No daemon means no private bus; SKIP_OR_FAIL decides whether that skips the test or fails it.
  if (!bus.Running()) SKIP_OR_FAIL("dbus-daemon is needed for a private session bus");
  // The address must be in the environment before the first call to QDBusConnection::sessionBus(),
  // which the next check makes.
  testing_support::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  // The toolkit keeps the first session bus a process asks for; under CTest each test is a process.
  if (!QDBusConnection::sessionBus().isConnected())
    GTEST_SKIP() << "an earlier test in this process fixed the session bus; run this one alone";
  // A second, named connection to the same private bus plays the desktop's notification service,
  // so the window's notices arrive at listener.
  QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "notices");
  testing_support::NotificationListener listener(service);
  ASSERT_TRUE(listener.Serve());

  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // The predicate never succeeds, so this simply runs the loop for the timeout, letting the
  // window's own startup posts pass before the counts are sent.
  ProcessEventsUntil([&] { return false; }, 200);
  window.Post(UM_NEWMAILCOUNT, 2);
  ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 1; }));
  EXPECT_EQ(listener.notices[0].body, "2 new messages");
  window.Post(UM_NEWMAILCOUNT, 1);  // fewer: nothing new to tell
  window.Post(UM_NEWMAILCOUNT, 3);
  // After 2, the 1 sends nothing and the 3 sends the second notice, so exactly two notices have
  // arrived by now.
  ASSERT_TRUE(ProcessEventsUntil([&] { return listener.notices.size() == 2; }));
  EXPECT_EQ(listener.notices[1].body, "3 new messages");
  const uint id = 41;
  // The second notice replaces the first by id; the same id is used below to click it and to
  // expect its closing.
  EXPECT_EQ(listener.notices[1].replaces, id);

  window.showMinimized();
  // Invoking the "default" action of the notice stands for a click on it; the window must leave
  // the minimized state in response.
  listener.Invoke(id, "default");
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.isMinimized(); }));

  // Seen: the notice goes. Switched off: none comes.
  window.Post(UM_NEWMAILCOUNT, 0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !listener.closed.empty(); }));
  EXPECT_EQ(listener.closed.front(), id);
  CurrentSettings().desktop.newMailNotification = 0;
  window.Post(UM_NEWMAILCOUNT, 4);
  // Waiting for the title proves the count of 4 has been handled before the notice count is
  // checked.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == "Ostrail\nNew: 4"; }));
  // A further 200 ms gives a notice that was sent anyway time to arrive, so the count of 2 below
  // is meaningful.
  ProcessEventsUntil([&] { return false; }, 200);
  EXPECT_EQ(listener.notices.size(), 2u);
  // Drops the named connection so it does not outlive the test's private bus.
  QDBusConnection::disconnectFromBus("notices");
}

TEST_F(MailWinTest, NewMailTitleStatusTextsAndGauges) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // Activation posts a count of 0 itself; let it pass first.
  ProcessEventsUntil([&] { return false; }, 200);
  window.Post(UM_NEWMAILCOUNT, 3);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == "Ostrail\nNew: 3"; }));
  window.Post(UM_NEWMAILCOUNT, 0);
  // With no new mail the title goes back to the clock title the window reports, which starts with
  // the program name and " - ".
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == window.ClockTitleShown(); }));
  EXPECT_TRUE(window.windowTitle().startsWith("Ostrail - "));

  // A 150-character status text; the check below expects the status bar to keep only its first 100
  // characters.
  window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string(150, 'x')));
  window.Post(UM_MAILPROGRESS, 12);
  // Waits for the text rather than the progress value, since both posts are handled in order and
  // the text is what is checked.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.Status()->MailText().isEmpty(); }));
  EXPECT_EQ(window.Status()->MailText().size(), 100);

  // With the status bar hidden the text goes to the page's status line.
  window.OnCommand(703);
  EXPECT_FALSE(window.ViewFlags() & kViewStatusBar);
  window.Post(UM_SENDSTATUS, 0, 1, kit::MakePayload(std::string("Sending message 1 of 2 ...")));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.PageStatusLine(1) == "Sending message 1 of 2 ..."; }));
  // A fresh ProgramProfile reads the stored view mode, showing that hiding the status bar was
  // written to the profile, not only applied to the window.
  EXPECT_EQ(ProgramProfile("OSTRC.INI").ViewMode() & kViewStatusBar, 0);
}

TEST_F(MailWinTest, MovingAHiddenToolBarShowsItAndStoresItsPlace) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  window.OnCommand(702);  // hide
  EXPECT_FALSE(window.Tools()->isVisible());
  window.OnCommand(723);  // to the left
  EXPECT_TRUE(window.Tools()->isVisible());
  EXPECT_TRUE(window.ViewFlags() & kViewToolbar);
  EXPECT_EQ(window.toolBarArea(window.Tools()), Qt::LeftToolBarArea);
  // Read back through a new profile object so the check sees the stored values, not the window's
  // copy.
  ProgramProfile stored("OSTRC.INI");
  EXPECT_EQ(stored.ToolbarLocation(), TB_LEFT);
  EXPECT_TRUE(stored.ViewMode() & kViewToolbar);
}

// The counter tells a leave-on-server check where to start. Set while the server's copies are
// removed, it would make the next check delete messages 1..N without fetching them.
TEST_F(MailWinTest, ResetCounterKeyWorksOnlyWhileTheServerKeepsTheMail) {
  // Both modes run in one test; each pass writes its own profile and a counter of 2, so the second
  // pass does not start from the first pass's result.
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "remove from server" : "leave on server");
    WriteProfile(remove);
    WritePopCounter(dir / "mail.cfg", 2);
    ProgramProfile profile("OSTRC.INI");
    ui::MailWin window(profile);
    window.show();
    window.activateWindow();
    // The key click below goes to the active window, so the test waits until the window really is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
    // Only a dialog that opens inside the key press is answered; the try ends with it.
    testing_support::WhenModal(
        [](QWidget* modal) {
          modal->findChild<QLineEdit*>("754")->setText("7");
          static_cast<QDialog*>(modal)->accept();
        },
        0);
    // Worked through both passes: leaving mail on the server opens the dialog, 7 is typed and
    // accepted, and the counter reads 7; removing from the server opens no dialog, the scripted
    // answer is never used, and the counter stays 2.
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), remove ? 2 : 7);
  }
}

TEST_F(MailWinTest, ExitAsksAndCancelKeepsTheWindow) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // The answer is queued before the command that asks; Cancel must leave the window shown.
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(1016);
  EXPECT_TRUE(window.isVisible());
  // Exactly one box: the exit question, with nothing else asked on the way.
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Exit Ostrail");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Are you sure you want to exit?");
  // The second try answers OK, and the window is hidden.
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(1016);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MailWinTest, UtilitiesOpenTheMaintenanceDialogsOnTheProgramsCollections) {
  WriteProfile();
  // One address-book line with backslash-separated fields, which the maintenance dialog shows as
  // exactly one row.
  dir.Write("ostr.adr", "Ann Example\\ann@example.org\\N\\ann\r\n");
  std::filesystem::create_directories(dir / std::string(store::kDefaultUserDirectory));
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  using testing_support::WhenModalTitled;
  // Counts the rows of the cell box with object name "790" in a dialog.
  auto rows = [](QDialog* d) { return d->findChild<kit::ui::wCellBox*>("790")->Model()->rowCount(); };

  int addressRows = -1;
  // The handler is registered before the command and runs while the dialog is modal inside
  // OnCommand; rejecting it lets OnCommand return.
  WhenModalTitled("Address Book Maintenance", [&](QDialog* d) {
    addressRows = rows(d);
    d->reject();
  });
  window.OnCommand(451);
  EXPECT_EQ(addressRows, 1);

  // No groups yet: the group list starts with a new group.
  bool newGroup = false, groupList = false;
  // The inner handler is registered from inside the outer dialog, so it catches the group address
  // dialog that opens from there before the outer dialog is rejected.
  WhenModalTitled("Distribution Group Maintenance", [&](QDialog* d) {
    newGroup = true;
    WhenModalTitled("Group Address Maintenance", [&](QDialog* list) {
      groupList = true;
      list->reject();
    });
    d->reject();
  });
  window.OnCommand(457);
  EXPECT_TRUE(newGroup);
  EXPECT_TRUE(groupList);

  // The filter dialog's "New" beside the folders makes a folder through the folder index.
  QStringList offered;
  // Both handlers share a title: the outer catches the filter list, and the inner catches the
  // single filter dialog that the list's button "31" opens.
  WhenModalTitled("Filter Maintenance", [&](QDialog* list) {
    WhenModalTitled("Filter Maintenance", [&](QDialog* filter) {
      WhenModalTitled("Create New Folder", [](QDialog* folder) {
        folder->findChild<QLineEdit*>("852")->setText("Receipts");
        folder->accept();
      });
      // Button "833" opens the folder dialog handled above; after it is accepted the folder combo
      // offers the new folder, which the test reads before rejecting.
      filter->findChild<QPushButton*>("833")->click();
      auto* combo = filter->findChild<QComboBox*>("832");
      for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
      filter->reject();
    });
    list->findChild<QPushButton*>("31")->click();
    list->reject();
  });
  window.OnCommand(458);
  EXPECT_EQ(offered, QStringList{"Receipts"});
  ASSERT_TRUE(window.FolderIndex()->Folders());
  // The folder made from the filter dialog is in the folder index too, as its only entry.
  EXPECT_EQ(window.FolderIndex()->Folders()->entries.Count(), 1u);
}

TEST_F(MailWinTest, CalendarCalculatorAndPrintingCommands) {
  WriteProfile();
  std::string index;
  // Writes two received messages and builds an index line for each with BuildIndexLine, joined
  // with CRLF into the inbox index.
  for (int i = 1; i <= 2; ++i) {
    std::string name = "30E7000" + std::to_string(i) + ".RCV";
    std::string text = "From: ann@example.org\nSubject: message " + std::to_string(i) + "\n\nHello\n";
    dir.Write("mail/" + name, text);
    std::string line, path = "mail/" + name;
    store::BuildIndexLine(text, line, path);
    index += line + "\r\n";
  }
  dir.Write("mail/ostr.ndx", index);
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));

  // With the calendar never shown, the first command shows it and the next hides it.
  window.OnCommand(CMD_CALENDAR);
  ASSERT_TRUE(window.Calendar());
  EXPECT_TRUE(window.Calendar()->isVisible());
  window.OnCommand(CMD_CALENDAR);
  EXPECT_FALSE(window.Calendar()->isVisible());

  window.OnCommand(CMD_CALCULATOR);
  controls::ui::CalcWin* calculator = window.Calculator();
  ASSERT_TRUE(calculator);
  window.OnCommand(CMD_CALCULATOR);
  EXPECT_EQ(window.Calculator(), calculator) << "one calculator, brought to the front";
  calculator->close();
  EXPECT_TRUE(ProcessEventsUntil([&] { return window.Calculator() == nullptr; })) << "closing it lets the window forget it";

  // Printing the selected rows asks first, then queues every one of them.
  ASSERT_TRUE(window.Printing());
  // Both messages are selected, so an OK queues both and the count below is 2.
  window.Inbox()->Box()->SelectAllRows();
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(CMD_PRINT_DRAFT);
  // Cancel at the question queues nothing.
  EXPECT_EQ(window.Printing()->Queued(), 0u);
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(CMD_PRINT_DRAFT);
  EXPECT_EQ(window.Printing()->Queued(), 2u);
  // A copy of the recorded boxes; the second is the question answered OK.
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Mail Item Print");
  EXPECT_EQ(boxes[0].text, "Print the marked mail items?");

  auto* formatted = work::ui::RegisteredDocumentPrinter();
  ASSERT_TRUE(formatted);
  // Only without a printer: formatted printing refuses with a third box and queues nothing, so the
  // count stays at 2.
  if (!formatted->HasPrinter()) {
    window.OnCommand(CMD_PRINT_FORMATTED);
    ASSERT_EQ(dialogs.Boxes().size(), 3u);
    EXPECT_EQ(dialogs.Boxes()[2].text, "Sorry, a valid printer was not found - cannot print in formatted mode.");
    EXPECT_EQ(window.Printing()->Queued(), 2u);
  }

  // The settings notebook's printing page opens the printer setup over the notebook.
  window.OnCommand(CMD_SETTINGS_PRINTING);
  dialogs::ui::SettingsNotebook* notebook = window.SettingsWindow();
  ASSERT_TRUE(notebook);
  // The printer setup button sits on notebook page 2 and must be enabled for the click below.
  auto* setup = dialogs::ui::Control<QPushButton>(notebook->Page(2), dialogs::ui::PrinterSettingsForm::kPrinterSetup);
  ASSERT_TRUE(setup);
  ASSERT_TRUE(setup->isEnabled());
  QWidget* setupOwner = nullptr;
  testing_support::WhenModalTitled("Printer Setup", [&](QDialog* form) {
    setupOwner = form->parentWidget();
    form->reject();
  });
  setup->click();
  // The setup dialog's parent is the notebook, not the main window.
  EXPECT_EQ(setupOwner, notebook);
  // Closes the notebook so the window can be torn down at the end of the test.
  notebook->Abort();
}

// Not a check: leaves pictures of the main window for anyone without a display, one with the
// program's own tool-bar drawings (build/test/tests/shell/ui/main-window.png) and one with a desktop
// icon theme where it is installed (main-window-icon-theme.png).
TEST_F(MailWinTest, ScreenshotOfTheMainWindow) {
  WriteProfile();
  // A few messages in every state, so that the picture shows the rows' attributes.
  std::string index;
  const char* subjects[] = {"Minutes of Tuesday", "Re: lunch?", "Quarterly figures", "Fwd: photos"};
  // One status character per message, written into the index line's status column so the rows show
  // different states.
  const char statuses[] = {' ', 'Y', 'R', ' '};
  for (int i = 0; i < 4; ++i) {
    std::string name = "30E7000" + std::to_string(i + 1) + ".RCV";
    std::string text = "Date: Thu, " + std::to_string(7 + i) + " Dec 1995 14:3" + std::to_string(i) +
                       ":00 +0100\nFrom: Ann Example <ann@example.org>\nSubject: " + subjects[i] +
                       "\nTo: me@example.org\n\nHello\n";
    dir.Write("mail/" + name, text);
    std::string line, path = "mail/" + name;
    store::BuildIndexLine(text, line, path);
    line[store::kStatusColumn] = statuses[i];
    // Each new line is put in front, so the index lists the messages in reverse order of creation.
    index = line + "\r\n" + index;
  }
  dir.Write("mail/ostr.ndx", index);
  // The environment variable, when set, chooses the output folder instead of the compiled-in
  // SCREENSHOT_DIR.
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  // Each picture builds its own window, so the icon theme in force at that moment is used for its
  // tool bar.
  auto picture = [&](const std::string& file) {
    ProgramProfile profile("OSTRC.INI");
    ui::MailWin window(profile);
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
    // A status text and a send gauge at 40 are posted so the picture shows the status bar filled.
    window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string("Mail checked at 16:46 (0 new)")));
    window.Post(UM_SENDPROGRESS, 40);
    ProcessEventsUntil([&] { return window.Status()->SendGauge()->isVisible(); });
    // One more pass of the event loop before grab() lets pending paints finish.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString::fromStdString(std::string(bin ? bin : SCREENSHOT_DIR) + "/" + file)));
  };
  // The theme name and search paths are saved here and restored at the end, so later tests in the
  // same process see the original icon settings.
  const QString theme = QIcon::themeName();
  const QStringList paths = QIcon::themeSearchPaths();
  // A theme name that matches nothing leaves the window with the program's own tool-bar drawings.
  QIcon::setThemeName("no-such-theme");
  picture("main-window.png");
  // The offscreen platform knows no desktop's icon folders; a desktop session names them itself.
  QIcon::setThemeSearchPaths({"/usr/share/icons"});
  QIcon::setThemeName("Adwaita");
  // The themed picture is taken only where that theme is installed and has the icon.
  if (QIcon::hasThemeIcon("document-open")) picture("main-window-icon-theme.png");
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(theme);
}

}  // namespace

namespace {

TEST_F(MailWinTest, AKilledProgramsDraftIsOfferedAndRestoredAtTheNextStart) {
  WriteProfile();
  std::filesystem::create_directories(dir / "mail");
  // Runs the draft probe as its own process with a message text, including a UTF-8 é, which ends
  // by a signal and leaves its work file behind.
  testing_support::ProgramOutcome killed =
      testing_support::ProgramRun(DRAFT_PROBE).Args({"Half a message, \xC3\xA9" "crit before the crash."})
          .Env("ASAN_OPTIONS", "detect_leaks=0")
          .Run();
  EXPECT_EQ(killed.exitCode, -1) << killed.errorText;  // ended by the signal
  ASSERT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$")) << killed.errorText;
  // A second draft under another work-file name, so two files are found at the start.
  dir.Write("mail/Out3.b$$", "To: bob@example.org\nSubject: second\n\nAnother draft.\n");

  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  // Yes at the question restores the drafts into message windows.
  dialogs.Answer(kit::MBID_YES);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes().back().title, "Last Session Terminated Abnormally");
  EXPECT_NE(dialogs.Boxes().back().text.find("2 temporary work files have been located"), std::string::npos);

  std::vector<QWidget*> windows = window.Inbox()->OpenWindows();
  ASSERT_EQ(windows.size(), 2u);
  std::vector<std::string> texts;
  for (QWidget* w : windows) {
    auto* message = static_cast<compose::ui::MessageWin*>(w);
    EXPECT_TRUE(message->Form()->Writing());
    // A restored draft counts as changed, so closing its window asks first.
    EXPECT_TRUE(message->Form()->Modified());  // changed: closing asks first
    texts.push_back(message->Form()->ReplyPane()->Text());
  }
  EXPECT_NE(texts[0].find("Half a message, \xC3\xA9" "crit before the crash."), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], "Another draft.\n");
  // Each draft now lies in its window's own work file; the one that came from elsewhere is gone.
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/Mes2.b$$"));
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/Out3.b$$"));
  EXPECT_NE(dir.Read("mail/Mes2.b$$").find("Another draft."), std::string::npos);
  // Answers for the two windows' closing questions, queued so the end of the test is not held up
  // by them.
  for (int i = 0; i < 2; ++i) dialogs.Answer(kit::MBID_OK);
}

TEST_F(MailWinTest, DraftsRefusedAtTheStartAreDeleted) {
  WriteProfile();
  dir.Write("mail/Mes1.b$$", "To: a@x\n\ntext\n");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  // No at the question deletes the work file and opens no message window.
  dialogs.Answer(kit::MBID_NO);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  EXPECT_NE(dialogs.Boxes().back().text.find("a message editor opened. 1 temporary work file has"), std::string::npos);
  EXPECT_TRUE(window.Inbox()->OpenWindows().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
}

TEST_F(MailWinTest, AMailtoAddressOpensANewMessageWithItsFields) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  std::string to, cc, subject;
  testing_support::WhenModalTitled("Message Header", [&](QDialog* d) {
    to = d->findChild<QLineEdit*>("307")->text().toStdString();
    cc = d->findChild<QLineEdit*>("308")->text().toStdString();
    subject = d->findChild<QLineEdit*>("310")->text().toStdString();
    d->accept();
  });
  // The subject carries an encoded CRLF followed by "Bcc:", and the body an encoded "Dear Ann,".
  ui::OpenMailtoRequest(window, "mailto:ann@example.org,bob@example.org?cc=carl@example.org&subject=Hi%0D%0ABcc:%20eve@x&body=Dear%20Ann%2C%0D%0A");
  EXPECT_EQ(to, "ann@example.org, bob@example.org");
  EXPECT_EQ(cc, "carl@example.org");
  // The line break in the subject becomes a space, so "Bcc:" stays inside the subject text.
  EXPECT_EQ(subject, "Hi Bcc: eve@x");
  ASSERT_EQ(window.Inbox()->OpenWindows().size(), 1u);
  auto* message = static_cast<compose::ui::MessageWin*>(window.Inbox()->OpenWindows().front());
  EXPECT_EQ(message->Form()->ReplyPane()->Text().substr(0, 10), "Dear Ann,\n");
  // The written header has no Bcc line, so the subject's line break did not start a new header
  // field.
  EXPECT_EQ(message->Form()->WrittenMessage()->header.find("\nBcc:"), std::string::npos);

  // "~New message..." opens the same dialog, empty.
  std::string emptyTo = "-";
  testing_support::WhenModalTitled("Message Header", [&](QDialog* d) {
    emptyTo = d->findChild<QLineEdit*>("307")->text().toStdString();
    d->reject();
  });
  window.OnCommand(CMD_NEW_MESSAGE);
  EXPECT_EQ(emptyTo, "");
  // Rejecting the empty header dialog opens no window; the count stays at the one from the mailto
  // request.
  EXPECT_EQ(window.Inbox()->OpenWindows().size(), 1u);

  // Anything else is refused with a message and opens nothing.
  ui::OpenMailtoRequest(window, "http://example.org/");
  EXPECT_EQ(dialogs.Boxes().back().title, "New Message");
  EXPECT_EQ(window.Inbox()->OpenWindows().size(), 1u);
  // A queued answer that ScriptedDialogs may still use during teardown.
  dialogs.Answer(kit::MBID_OK);
}

}  // namespace

namespace {

class MailWinEditorsTest : public MailWinTest {
 protected:
  void SetUp() override {
    MailWinTest::SetUp();
    // The global file-dialog hooks are saved for TearDown; openFiles returns an empty list, so an
    // editor that asks for a file gets none and no real dialog appears.
    m_saved = editor::ui::FileDialogs();
    editor::ui::FileDialogs().openFiles = [](QWidget*, const QString&) { return QStringList(); };
  }
  void TearDown() override { editor::ui::FileDialogs() = m_saved; }
  // A linear search of the window's editors by title; nullptr when none matches.
  static editor::ui::Editor* EditorTitled(ui::MailWin& window, const QString& title) {
    for (QWidget* w : window.Editors())
      if (w->windowTitle() == title) return static_cast<editor::ui::Editor*>(w);
    return nullptr;
  }

 private:
  editor::ui::EditorFileDialogs m_saved;
};

TEST_F(MailWinEditorsTest, SignatureTemplateSectionsAndTheInternalEditor) {
  WriteProfile();
  // Template sections are named between backticks; the file has the sections "Reply" and "Forward
  // & more".
  dir.Write("ostr.tf", "`Reply`\nHi $to\n$BODY\n`Forward & more`\nFwd:\n");
  dir.Write("ostr.sig", "-- \nAnn\n");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  QMenu* templates = window.Menu()->Submenu("~Template maintenance");
  ASSERT_NE(templates, nullptr);
  // Emitting aboutToShow makes the menu build its items from the file, as happens when the user
  // opens it.
  emit templates->aboutToShow();
  QList<QAction*> items = templates->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "&New");
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "Reply");
  // The ampersand is doubled in the action text so Qt shows it literally instead of treating it as
  // a mnemonic marker.
  EXPECT_EQ(items[3]->text(), "Forward && more");

  items[3]->trigger();
  editor::ui::Editor* section = EditorTitled(window, "Template: Forward & more");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Pane()->toPlainText(), "Fwd:\n");
  section->Pane()->selectAll();
  section->Pane()->insertPlainText("Forwarded by $from:\n");
  ASSERT_TRUE(section->Save());
  // Saving writes back only that section's body; the Reply section and both names are unchanged.
  EXPECT_EQ(dir.Read("ostr.tf"), "`Reply`\nHi $to\n$BODY\n`Forward & more`\nForwarded by $from:\n");
  // The menu shows the file as it is now; the first section still opens where it is.
  emit templates->aboutToShow();
  EXPECT_EQ(templates->actions().size(), 4);
  // CMD_TEMPLATE_FIRST opens the first section, "Reply", in its own editor.
  window.OnCommand(CMD_TEMPLATE_FIRST);
  editor::ui::Editor* reply = EditorTitled(window, "Template: Reply");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Pane()->toPlainText(), "Hi $to\n$BODY\n");

  window.OnCommand(CMD_EDIT_SIGNATURE);
  editor::ui::Editor* signature = EditorTitled(window, "Ostrail Editor: ostr.sig");
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(signature->Pane()->Text(), "-- \nAnn\n");
  EXPECT_FALSE(signature->Pane()->Modified());

  // The internal editor asks for a file at once; without one it stays empty and untitled.
  window.OnCommand(CMD_EDITOR);
  EXPECT_NE(EditorTitled(window, "Ostrail Editor: Untitled"), nullptr);
  // Four editors are open: the two template sections, the signature and the untitled one.
  EXPECT_EQ(window.Editors().size(), 4u);

  // A closed editor tells the main window, which no longer counts it.
  signature->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Editors().size() == 3u; }));
  // Leaving the program with a changed text asks first; Cancel keeps both the editor and the program.
  reply->Pane()->insertPlainText("x");
  // Confirmation is switched on, so two questions come in turn, answered in the order queued: OK
  // to exit, then Cancel at the save question for the changed Reply section.
  CurrentSettings().confirmExit = 1;
  dialogs.Answer(kit::MBID_OK);      // "Are you sure you want to exit?"
  dialogs.Answer(kit::MBID_CANCEL);  // "Do you want to save ... before closing?"
  window.close();
  QApplication::processEvents();
  EXPECT_EQ(window.Editors().size(), 3u);
  // The template file is unchanged, since Cancel neither saved nor closed.
  EXPECT_EQ(dir.Read("ostr.tf"), "`Reply`\nHi $to\n$BODY\n`Forward & more`\nForwarded by $from:\n");
  // Clears the change so the window's destruction at the end of the test closes the editor without
  // asking.
  reply->Pane()->SetModified(false);
}

TEST_F(MailWinEditorsTest, AnEditorsWindowMenuListsTheViewsAndItsKeysShowThem) {
  WriteProfile();
  dir.Write("ostr.sig", "-- \n");
  ProgramProfile profile("OSTRC.INI");
  // QPointer is cleared when the editor is deleted, which the checks after the block use.
  QPointer<editor::ui::Editor> signature;
  {
    ui::MailWin window(profile);
    window.OnCommand(CMD_EDIT_SIGNATURE);
    signature = EditorTitled(window, "Ostrail Editor: ostr.sig");
    ASSERT_TRUE(signature);
    QMenu* menu = signature->PreparedMenu("~Window");
    std::vector<std::string> labels;
    for (QAction* a : menu->actions()) labels.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    // The Window menu lists the two layout items and the three index views, with separators, as
    // read back from the prepared menu.
    EXPECT_EQ(labels, (std::vector<std::string>{"&Tile", "&Cascade", "-", "&Inbox message index",
                                                "&Outbox message index", "-", "&Folder index"}));
    // Action 4 is the outbox index and action 6 the folder index; triggering them selects slots 1
    // and 2.
    menu->actions()[4]->trigger();
    EXPECT_EQ(window.CurrentSlot(), 1);
    menu->actions()[6]->trigger();
    EXPECT_EQ(window.CurrentSlot(), 2);
    signature->OnCommand(8100);  // Alt+1
    EXPECT_EQ(window.CurrentSlot(), 0);
  }
  // The editors go with the main window, and so does the way to it.
  EXPECT_FALSE(signature);
  // The hooks the editors use to reach the main window are cleared once it is gone.
  EXPECT_FALSE(editor::ui::MainWindow().fillWindowList);
  EXPECT_FALSE(editor::ui::MainWindow().command);
}

}  // namespace
