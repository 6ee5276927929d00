#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>

#include "dialogs/ui/SettingsNotebook.h"
#include "kit/ObjectRegistry.h"
#include "shell/Commands.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "editor/ui/MleWindow.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MailtoRequest.h"
#include "support/ProgramRun.h"
#include "store/IndexLine.h"
#include "store/StoreLayout.h"
#include "kit/ui/CellBox.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "shell/ui/StatusBar.h"
#include "controls/ui/CalcWin.h"
#include "controls/ui/CalendarWin.h"
#include "shell/Commands.h"
#include "shell/ui/IndexForm.h"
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
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // A profile that is not on its first run: saved settings with a host, so no log-in is asked.
  void WriteProfile() {
    auto s = UserSettings::Defaults();
    SetField(s.popHost, "127.0.0.1");
    SetField(s.popPassword, "pw");
    s.autoCheck = 0;  // the window's retrieval thread reaches for no server
    ASSERT_TRUE(SaveSettings(s, dir / "mail.cfg"));
  }
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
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
  std::filesystem::remove(dir / "mail.cfg");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin first(profile);
  EXPECT_TRUE(first.FirstRun());
  dialogs.Answer(kit::MBID_NO);  // the default-font test
  first.show();
  // The first run opens the settings notebook; the initial run follows its closing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.SettingsWindow() != nullptr; }));
  EXPECT_FALSE(first.InitialRunDone());
  first.SettingsWindow()->Abort();
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.InitialRunDone(); }));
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
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == window.ClockTitleShown(); }));
  EXPECT_TRUE(window.windowTitle().startsWith("Ostrail - "));

  window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string(150, 'x')));
  window.Post(UM_MAILPROGRESS, 12);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.Status()->MailText().isEmpty(); }));
  EXPECT_EQ(window.Status()->MailText().size(), 100);

  // With the status bar hidden the text goes to the page's status line.
  window.OnCommand(703);
  EXPECT_FALSE(window.ViewFlags() & kViewStatusBar);
  window.Post(UM_SENDSTATUS, 0, 1, kit::MakePayload(std::string("Sending message 1 of 2 ...")));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.PageStatusLine(1) == "Sending message 1 of 2 ..."; }));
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
  ProgramProfile stored("OSTRC.INI");
  EXPECT_EQ(stored.ToolbarLocation(), TB_LEFT);
  EXPECT_TRUE(stored.ViewMode() & kViewToolbar);
}

TEST_F(MailWinTest, ExitAsksAndCancelKeepsTheWindow) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(1016);
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Exit Ostrail");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Are you sure you want to exit?");
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(1016);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MailWinTest, UtilitiesOpenTheMaintenanceDialogsOnTheProgramsCollections) {
  WriteProfile();
  dir.Write("ostr.adr", "Ann Example\\ann@example.org\\N\\ann\r\n");
  std::filesystem::create_directories(dir / std::string(store::kDefaultUserDirectory));
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  using testing_support::WhenModalTitled;
  auto rows = [](QDialog* d) { return d->findChild<kit::ui::wCellBox*>("790")->Model()->rowCount(); };

  int addressRows = -1;
  WhenModalTitled("Address Book Maintenance", [&](QDialog* d) {
    addressRows = rows(d);
    d->reject();
  });
  window.OnCommand(451);
  EXPECT_EQ(addressRows, 1);

  // No groups yet: the group list starts with a new group.
  bool newGroup = false, groupList = false;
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
  WhenModalTitled("Filter Maintenance", [&](QDialog* list) {
    WhenModalTitled("Filter Maintenance", [&](QDialog* filter) {
      WhenModalTitled("Create New Folder", [](QDialog* folder) {
        folder->findChild<QLineEdit*>("852")->setText("Receipts");
        folder->accept();
      });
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
  EXPECT_EQ(window.FolderIndex()->Folders()->entries.Count(), 1u);
}

TEST_F(MailWinTest, CalendarCalculatorAndPrintingCommands) {
  WriteProfile();
  std::string index;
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
  window.Inbox()->Box()->SelectAllRows();
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(CMD_PRINT_DRAFT);
  EXPECT_EQ(window.Printing()->Queued(), 0u);
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(CMD_PRINT_DRAFT);
  EXPECT_EQ(window.Printing()->Queued(), 2u);
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Mail Item Print");
  EXPECT_EQ(boxes[0].text, "Print the marked mail items?");

  auto* formatted = work::ui::RegisteredDocumentPrinter();
  ASSERT_TRUE(formatted);
  if (!formatted->HasPrinter()) {
    window.OnCommand(CMD_PRINT_FORMATTED);
    ASSERT_EQ(dialogs.Boxes().size(), 3u);
    EXPECT_EQ(dialogs.Boxes()[2].text, "Sorry, a valid printer was not found - cannot print in formatted mode.");
    EXPECT_EQ(window.Printing()->Queued(), 2u);
  }
}

// Not a check: leaves a picture of the main window for anyone without a display
// (build/test/tests/shell/ui/main-window.png).
TEST_F(MailWinTest, ScreenshotOfTheMainWindow) {
  WriteProfile();
  // A few messages in every state, so that the picture shows the rows' attributes.
  std::string index;
  const char* subjects[] = {"Minutes of Tuesday", "Re: lunch?", "Quarterly figures", "Fwd: photos"};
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
    index = line + "\r\n" + index;
  }
  dir.Write("mail/ostr.ndx", index);
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string("Mail checked at 16:46 (0 new)")));
  window.Post(UM_SENDPROGRESS, 40);
  ProcessEventsUntil([&] { return window.Status()->SendGauge()->isVisible(); });
  QApplication::processEvents();
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  std::string target = std::string(bin ? bin : SCREENSHOT_DIR) + "/main-window.png";
  EXPECT_TRUE(window.grab().save(QString::fromStdString(target)));
}

}  // namespace

namespace {

TEST_F(MailWinTest, AKilledProgramsDraftIsOfferedAndRestoredAtTheNextStart) {
  WriteProfile();
  std::filesystem::create_directories(dir / "mail");
  testing_support::ProgramOutcome killed =
      testing_support::ProgramRun(DRAFT_PROBE).Args({"Half a message, \xC3\xA9" "crit before the crash."})
          .Env("ASAN_OPTIONS", "detect_leaks=0")
          .Run();
  EXPECT_EQ(killed.exitCode, -1) << killed.errorText;  // ended by the signal
  ASSERT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$")) << killed.errorText;
  dir.Write("mail/Out3.b$$", "To: bob@example.org\nSubject: second\n\nAnother draft.\n");

  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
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
  for (int i = 0; i < 2; ++i) dialogs.Answer(kit::MBID_OK);
}

TEST_F(MailWinTest, DraftsRefusedAtTheStartAreDeleted) {
  WriteProfile();
  dir.Write("mail/Mes1.b$$", "To: a@x\n\ntext\n");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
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
  ui::OpenMailtoRequest(window, "mailto:ann@example.org,bob@example.org?cc=carl@example.org&subject=Hi%0D%0ABcc:%20eve@x&body=Dear%20Ann%2C%0D%0A");
  EXPECT_EQ(to, "ann@example.org, bob@example.org");
  EXPECT_EQ(cc, "carl@example.org");
  EXPECT_EQ(subject, "Hi Bcc: eve@x");
  ASSERT_EQ(window.Inbox()->OpenWindows().size(), 1u);
  auto* message = static_cast<compose::ui::MessageWin*>(window.Inbox()->OpenWindows().front());
  EXPECT_EQ(message->Form()->ReplyPane()->Text().substr(0, 10), "Dear Ann,\n");
  EXPECT_EQ(message->Form()->WrittenMessage()->header.find("\nBcc:"), std::string::npos);

  // "~New message..." opens the same dialog, empty.
  std::string emptyTo = "-";
  testing_support::WhenModalTitled("Message Header", [&](QDialog* d) {
    emptyTo = d->findChild<QLineEdit*>("307")->text().toStdString();
    d->reject();
  });
  window.OnCommand(CMD_NEW_MESSAGE);
  EXPECT_EQ(emptyTo, "");
  EXPECT_EQ(window.Inbox()->OpenWindows().size(), 1u);

  // Anything else is refused with a message and opens nothing.
  ui::OpenMailtoRequest(window, "http://example.org/");
  EXPECT_EQ(dialogs.Boxes().back().title, "New Message");
  EXPECT_EQ(window.Inbox()->OpenWindows().size(), 1u);
  dialogs.Answer(kit::MBID_OK);
}

}  // namespace
