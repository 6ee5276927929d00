// The main window with its background threads running against scripted servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addressing/FilterManager.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "kit/Clock.h"
#include "kit/MutexSemaphore.h"
#include "kit/ObjectRegistry.h"
#include "net/Service.h"
#include "shell/Commands.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "shell/ui/BaseMainForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/OutBoxForm.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "store/MessageCounter.h"
#include "support/IndexedMessages.h"
#include "support/LoopbackOptions.h"
#include "support/ModalScript.h"
#include "support/Pop3Scripts.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/StoreContents.h"
#include "support/TempDir.h"
#include "support/TestAccounts.h"
#include "support/WaitFor.h"
#include "shell/ui/StatusBar.h"

using namespace shell;
using namespace std::chrono_literals;
using S = testing_support::ScriptedServer;
using testing_support::IndexLineCount;
using testing_support::NewMessages;
using testing_support::Pop3Session;
using testing_support::ProcessEventsUntil;
using testing_support::ReceivedFiles;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WorkingDirectory;

namespace {

// Fills in and confirms the log-in dialog (either mode) as soon as it is up.
void AnswerLogInForm(const QString& user, const QString& password) {
  WhenModal([user, password](QWidget* form) {
    form->findChild<QLineEdit*>("1701")->setText(user);
    form->findChild<QLineEdit*>("1702")->setText(password);
    form->findChild<QPushButton*>("1")->click();
  });
}

std::string FilterInboxPath() {
  auto* filters = kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject);
  return filters ? filters->InboxIndexPath() : "(no filter manager)";
}

// Asks for a check now and waits until the retrieval thread has been through it (its countdown
// starts over), so that a check that does nothing can be told from one that has not run yet.
void CheckAndWait(ui::MailWin& window) {
  work::MailThread* thread = window.Service().Retrieval();
  window.OnCommand(CMD_CHECK_MAIL);
  ASSERT_TRUE(ProcessEventsUntil([&] { return thread->Countdown() > 0; }, 10000));
  QApplication::processEvents();  // what the check posted
}

void ShowAndWait(ui::MailWin& window) {
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
}

class ThreadWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
    automaticWork = true;
    setenv("HOSTNAME", "client.test", 1);
    std::filesystem::create_directories(dir / "mail");
    settings = testing_support::AnnsAccount(dir / "mail");
  }
  void WriteProfile() { ASSERT_TRUE(SaveSettings(settings, dir / "mail.cfg")); }
  // Log-out from the menu, confirmed.
  void LogOut(ui::MailWin& window) {
    const std::size_t asked = dialogs.Boxes().size();
    dialogs.Answer(kit::MBID_OK);  // "Ostrail Logout"
    window.OnCommand(CMD_LOGOUT);
    // The question comes in the middle of the posted request, which has run once it was asked.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialogs.Boxes().size() > asked; }));
    EXPECT_EQ(dialogs.Boxes().back().title, "Ostrail Logout");
  }

  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  UserSettings settings;
};

TEST_F(ThreadWiringTest, CheckForNewMessagesFetchesIntoTheInboxView) {
  WriteProfile();
  ScriptedServer server(Pop3Session({
      S::Expect("STAT"), S::Send("+OK 1 100\r\n"), S::Expect("UIDL"), S::Send("+OK\r\n1 uid1\r\n.\r\n"),
      S::Expect("RETR 1"), S::Send("+OK\r\nFrom: bob@x.test\r\nSubject: fetched\r\n\r\nbody\r\n.\r\n"),
  }));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  EXPECT_EQ(window.Inbox()->RowCount(), 0);  // no check on its own with automatic checks off

  window.OnCommand(CMD_CHECK_MAIL);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 1; }, 10000));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(window.Inbox()->NewArrivals(), 1);
  EXPECT_EQ(window.Inbox()->EntryAt(0)->subject(), "fetched");
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 1);
}

TEST_F(ThreadWiringTest, PurgeAsksThenDeletesWhatTheCounterCoversAndResetsIt) {
  WriteProfile();
  WritePopCounter(dir / "mail.cfg", 2);
  ScriptedServer server(
      Pop3Session({S::Expect("DELE 1"), S::Send("+OK\r\n"), S::Expect("DELE 2"), S::Send("+OK\r\n")}));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(CMD_PURGE);
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(CMD_PURGE);
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[1].title, "POP3 Server Mail Purge");
  EXPECT_EQ(dialogs.Boxes()[1].text,
            "The POP server counter shows 2 messages currently available on the mail server.  Are you sure you want to "
            "purge these from the server and reset your mail counter?");
  ASSERT_TRUE(ProcessEventsUntil([&] { return ReadPopCounter(dir / "mail.cfg") == 0; }, 10000));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(server.Connections(), 1);  // the cancelled purge reached no server
}

TEST_F(ThreadWiringTest, UnsentOutboxMessageQueuedAtStartIsSentAndMarked) {
  WriteProfile();
  // One unsent message in the outbox.
  const std::string text = "To: bob@x.test\nSubject: going\n\nhello\n";
  dir.Write("mail/A0000001.OUT", text);
  std::string line, path = dir / "mail/A0000001.OUT";
  store::BuildIndexLine(text, line, path);
  const std::string outboxIndex = OutboxIndexPath(settings);
  dir.Write(outboxIndex.substr(dir.Path().size() + 1), line + "\r\n");
  store::WriteMessageCtr(outboxIndex, 1);

  ScriptedServer server({
      S::Send("220 sink ready\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"), S::Expect("HELO client.test"),
      S::Send("250 hi\r\n"), S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<bob@x.test>"), S::Send("250 ok\r\n"), S::Expect("DATA"), S::Send("354 go\r\n"),
      S::ReceiveData(), S::Send("250 queued\r\n"), S::Expect("QUIT"), S::Send("221 bye\r\n"),
  });
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  // The window's send thread looks the SMTP service up; this one is pointed at the scripted server
  // before the initial run queues anything.
  work::SendThread::Options options;
  options.smtp = testing_support::OptionsForPort(server.Port());
  window.Service().StartSending(options);
  dialogs.Answer(kit::MBID_YES);  // "Unsent Mail Exists"
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes()[0].title, "Unsent Mail Exists");

  auto sent = [&] {
    const store::MailEntry* e = window.Outbox()->EntryAt(0);
    return e && e->status() == 'S';
  };
  ASSERT_TRUE(ProcessEventsUntil(sent, 10000));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(window.Outbox()->UnsentCount(), 0);
  EXPECT_EQ(window.Outbox()->RowCount(), 1);  // kept in the outbox
  // The mark is saved with the outbox index.
  auto list = store::LoadMailList(outboxIndex);
  ASSERT_TRUE(list);
  const store::MailEntry* stored = store::FindMailEntry(*list, "A0000001.OUT");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->status(), 'S');
}

TEST_F(ThreadWiringTest, CounterMismatchSetsTheNextIndexAndChecksAgainAtOnce) {
  WriteProfile();
  CurrentOptions().popPort = ScriptedServer::UnusedPort();  // the check that follows is refused
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  window.Status()->SetMailText("before");
  dialogs.Answer(kit::MBID_CANCEL);  // force the counters to match: the server's count
  window.Post(UM_COUNTMISMATCH, 3, 6);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !dialogs.Boxes().empty(); }));
  EXPECT_EQ(dialogs.Boxes()[0].title, "Last Read Count Inconsistent with POP3 Server's");
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 3);
  EXPECT_TRUE(automaticWork);
  // The check asked for at once has run and reported on the status bar.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Status()->MailText() != "before"; }, 10000));
  EXPECT_EQ(window.Service().Retrieval()->NextIndex(), 4);
}

TEST_F(ThreadWiringTest, InboxRebuildWaitsForTheNetworkLock) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  bMutexSemaphore& network = window.Service().NetworkLock();
  std::atomic<bool> taken{false}, released{false};
  std::thread fetcher([&] {
    network.Request();
    taken = true;
    // Held until the rebuild waits for it (or, were it not to wait, long enough to tell).
    testing_support::WaitFor([&] { return network.Waiting() > 0; });
    released = true;
    network.Release();
  });
  while (!taken) std::this_thread::yield();
  dialogs.Answer(kit::MBID_OK);  // "Rebuild Index"
  static_cast<ui::BaseMainForm*>(window.Inbox())->OnCommand(1088);
  EXPECT_TRUE(released);  // the index was rebuilt only after the lock was let go
  fetcher.join();
}

TEST_F(ThreadWiringTest, WindowsComeAndGoWithTheirThreads) {
  settings.autoCheck = 1;
  WriteProfile();
  automaticWork = false;  // the threads run but reach no server
  for (int i = 0; i < 3; ++i) {
    ProgramProfile profile("OSTRC.INI");
    ui::MailWin window(profile);
    ShowAndWait(window);
    EXPECT_NE(window.Service().Retrieval(), nullptr);
    EXPECT_NE(window.Service().Sender(), nullptr);
    EXPECT_NE(window.Printing(), nullptr);
    EXPECT_NE(kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject), nullptr);
  }
  EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject), nullptr);
  automaticWork = true;
}

TEST_F(ThreadWiringTest, LogInPointsChecksAndFiltersAtTheNewUsersInbox) {
  WriteProfile();
  UserSettings joe = testing_support::JoesAccount(settings);
  ASSERT_TRUE(SaveSettings(joe, dir / "joe.cfg"));
  std::filesystem::create_directories(dir / "joe");
  ScriptedServer server(NewMessages(1, 0, "joe", "jpw"));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  EXPECT_EQ(FilterInboxPath(), dir / "mail/ostr.ndx");

  LogOut(window);
  EXPECT_EQ(FilterInboxPath(), "");
  AnswerLogInForm("joe", "Sesame");
  window.OnCommand(CMD_LOGIN);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.CurrentUser() == "joe"; }));
  EXPECT_EQ(FilterInboxPath(), "joe/ostr.ndx");

  window.OnCommand(CMD_CHECK_MAIL);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 1; }, 10000));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(window.Inbox()->EntryAt(0)->subject(), "n1");  // where it was stored: MailService_test
}

char OutboxStatus(const std::string& outboxIndex, const std::string& name) {
  auto list = store::LoadMailList(outboxIndex);
  const store::MailEntry* entry = list ? store::FindMailEntry(*list, name) : nullptr;
  return entry ? entry->status() : '?';
}

// After a log-in the outbox view shows another outbox, which may hold a message of the same name
// as one the send thread reports sent from the outbox before: only the path it names is marked.
TEST_F(ThreadWiringTest, TheOutboxViewMarksSentOnlyTheMessageAtThePathTheSendThreadNamed) {
  const std::string joesOutbox = dir / "joe/ostr.out";
  testing_support::WriteIndexedMessages(dir, "joe/ostr.out", {{"A0000001.OUT", "To: carl@x.test\nSubject: joe's\n\nhi\n"}});
  ui::OutBoxForm view(nullptr, joesOutbox, ui::OutBoxForm::kOutbox);
  view.LoadRows();
  view.Post(UM_ENTRYSENT, kEntrySentBySendThread, 0, kit::MakePayload(dir / "mail/A0000001.OUT"));
  QApplication::processEvents();
  ASSERT_NE(view.EntryAt(0), nullptr);
  EXPECT_NE(view.EntryAt(0)->status(), 'S');
  EXPECT_NE(OutboxStatus(joesOutbox, "A0000001.OUT"), 'S');

  view.Post(UM_ENTRYSENT, kEntrySentBySendThread, 0, kit::MakePayload(dir / "joe/A0000001.OUT"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return OutboxStatus(joesOutbox, "A0000001.OUT") == 'S'; }));
  EXPECT_EQ(view.EntryAt(0)->status(), 'S');
}

TEST_F(ThreadWiringTest, ANewProfileOnceSavedIsWhereChecksStore) {
  WriteProfile();
  ScriptedServer server(NewMessages(1, 0, "kim", "kpw"));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  AnswerLogInForm("kim", "Sesame");
  window.OnCommand(CMD_ADD_PROFILE);
  ASSERT_NE(window.SettingsWindow(), nullptr);
  EXPECT_EQ(FilterInboxPath(), "");  // logged out while the new profile is being set up
  window.SettingsWindow()->close();  // saved
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  ASSERT_TRUE(dir.Exists("kim.cfg"));
  EXPECT_EQ(FilterInboxPath(), "kim/ostr.ndx");
  EXPECT_EQ(window.Inbox()->IndexPath(), "kim/ostr.ndx");

  // The server settings as the user would have entered them in the notebook.
  UserSettings& record = CurrentSettings();
  record.readVia = 1;
  SetField(record.popHost, "127.0.0.1");
  SetField(record.popUserName, "kim");
  SetField(record.popPassword, "kpw");
  PublishSettings();
  window.OnCommand(CMD_CHECK_MAIL);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 1; }, 10000));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(ReceivedFiles(dir / "kim").size(), 1u);
  EXPECT_EQ(IndexLineCount(dir / "kim/ostr.ndx"), 1);
  EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
}

// Logged out, the profile file still named is the previous user's: the commands that would write
// it (the settings notebook saving a default record over it, the counter, a purge) do not apply.
TEST_F(ThreadWiringTest, WhileLoggedOutNothingWritesThePreviousUsersProfile) {
  WriteProfile();
  WritePopCounter(dir / "mail.cfg", 4);
  const std::string before = dir.Read("mail.cfg");
  ScriptedServer server(Pop3Session({S::Expect("DELE 1"), S::Send("+OK\r\n")}));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  LogOut(window);
  SetField(CurrentSettings().popHost, "127.0.0.1");  // a server a purge could reach
  PublishSettings();
  const std::size_t boxes = dialogs.Boxes().size();

  for (int command : {CMD_SETTINGS_NETWORK, CMD_SETTINGS_PREFERENCES, CMD_SETTINGS_PRINTING, CMD_SETTINGS_PROMPTS,
                      CMD_RESET_POP_COUNTER, CMD_PURGE}) {
    SCOPED_TRACE(command);
    const std::size_t alarms = dialogs.Alarms().size();
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        dialogShown = true;
        modal->close();
      }
    });
    window.OnCommand(command);
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(window.SettingsWindow(), nullptr);
    EXPECT_EQ(dialogs.Alarms().size(), alarms + 1);
  }
  EXPECT_EQ(dialogs.Boxes().size(), boxes);  // no purge question either
  ProcessEventsUntil([] { return false; }, 400);  // two ticks of the thread: a purge would have begun
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(dir.Read("mail.cfg"), before);
}

class BackgroundCountTest : public ThreadWiringTest {
 protected:
  // One check against a fresh scripted server; waits until the thread is through it.
  void Check(ui::MailWin& window, std::vector<S::Step> script) {
    ScriptedServer server(std::move(script));
    CurrentOptions().popPort = server.Port();
    PublishSettings();
    CheckAndWait(window);
    EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  }
  // Another top-level window takes the activation away from the main window.
  void Deactivate(ui::MailWin& window) {
    if (!other) other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window.isActiveWindow(); }));
  }
  void Activate(ui::MailWin& window) {
    window.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.isActiveWindow(); }));
  }
  std::size_t Beeps() const {
    auto alarms = dialogs.Alarms();
    return std::size_t(std::count(alarms.begin(), alarms.end(), kit::WA_NOTE));
  }
  // The main window of a profile with the given background beep, shown, then left for another window.
  ui::MailWin& OpenInBackground(std::int16_t backgroundBeep) {
    settings.backgroundBeep = backgroundBeep;
    settings.showNewCount = 1;
    WriteProfile();
    profile = std::make_unique<ProgramProfile>("OSTRC.INI");
    mainWindow = std::make_unique<ui::MailWin>(*profile);
    ShowAndWait(*mainWindow);
    Activate(*mainWindow);
    EXPECT_EQ(mainWindow->Service().Retrieval()->BackgroundCount(), -1);
    Deactivate(*mainWindow);
    return *mainWindow;
  }
  std::unique_ptr<ProgramProfile> profile;  // outlives the window
  std::unique_ptr<ui::MailWin> mainWindow;
  std::unique_ptr<QWidget> other;
};

TEST_F(BackgroundCountTest, InTheBackgroundNewMailIsCountedAndBeepsUntilTheWindowIsActivated) {
  ui::MailWin& window = OpenInBackground(1);
  work::MailThread* thread = window.Service().Retrieval();
  EXPECT_EQ(thread->BackgroundCount(), 0);

  Check(window, NewMessages(2, 0));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == "Ostrail\nNew: 2"; }));
  EXPECT_EQ(Beeps(), 1u);
  Check(window, NewMessages(2, 2));  // nothing new, but two wait unread
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(thread->BackgroundCount(), 2);
  EXPECT_EQ(window.windowTitle().toStdString(), "Ostrail\nNew: 2");

  Activate(window);
  EXPECT_EQ(thread->BackgroundCount(), -1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == window.ClockTitleShown(); }));
  Check(window, NewMessages(2, 2));
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(window.windowTitle().toStdString(), window.ClockTitleShown().toStdString());
}

TEST_F(BackgroundCountTest, WithoutBackgroundBeepNothingIsCountedAndWaitingMailIsQuiet) {
  ui::MailWin& window = OpenInBackground(0);
  EXPECT_EQ(window.Service().Retrieval()->BackgroundCount(), -1);
  Check(window, NewMessages(2, 0));
  EXPECT_EQ(Beeps(), 1u);  // new mail always sounds
  Check(window, NewMessages(2, 2));
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(window.windowTitle().toStdString(), window.ClockTitleShown().toStdString());
}

}  // namespace
