// The main window with its background threads running against scripted servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "addressing/FilterManager.h"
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
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "work/ui/StatusBar.h"

using namespace shell;
using namespace std::chrono_literals;
using S = testing_support::ScriptedServer;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

// A POP3 session of user "ann": greeting and log-in, the given steps, then the farewell.
std::vector<S::Step> Pop3Session(std::vector<S::Step> middle) {
  std::vector<S::Step> steps{S::Send("+OK ready\r\n"), S::Expect("USER ann"), S::Send("+OK\r\n"),
                             S::Expect("PASS pw"), S::Send("+OK in\r\n")};
  steps.insert(steps.end(), middle.begin(), middle.end());
  steps.push_back(S::Expect("QUIT"));
  steps.push_back(S::Send("+OK bye\r\n"));
  return steps;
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
    settings = UserSettings::Defaults();
    settings.readVia = 1;
    SetField(settings.popHost, "127.0.0.1");
    SetField(settings.popUserName, "ann");
    SetField(settings.popPassword, "pw");
    SetField(settings.smtpHost, "127.0.0.1");
    SetField(settings.fromAddress, "ann@home.test");
    SetField(settings.userDirectory, dir / "mail");
    settings.deliverVia = 0;
    settings.removeFromServer = 0;
    settings.autoCheck = 0;  // nothing is fetched unless a test asks
  }
  void TearDown() override { CurrentSettings().sendFailed = 0; }
  void WriteProfile() { ASSERT_TRUE(SaveSettings(settings, dir / "mail.cfg")); }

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
      S::Send("250 hi\r\n"), S::Expect("MAIL From: <ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT To: <bob@x.test>"), S::Send("250 ok\r\n"), S::Expect("DATA"), S::Send("354 go\r\n"),
      S::ReceiveData(), S::Send("250 queued\r\n"), S::Expect("QUIT"), S::Send("221 bye\r\n"),
  });
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  // The window's send thread looks the SMTP service up; this one is pointed at the scripted server
  // before the initial run queues anything.
  work::SendThread::Options options;
  const std::uint16_t port = server.Port();
  options.smtp.timeout = 5s;
  options.smtp.lookupService = [port](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(port));
  };
  window.Outbox()->StartSending(window.Inbox()->Retrieval()->NetworkLock(), window.Ref(), options);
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
  EXPECT_EQ(window.Inbox()->Retrieval()->NextIndex(), 4);
}

TEST_F(ThreadWiringTest, InboxRebuildWaitsForTheNetworkLock) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  bMutexSemaphore& network = window.Inbox()->Retrieval()->NetworkLock();
  std::atomic<bool> taken{false}, released{false};
  std::thread fetcher([&] {
    network.Request();
    taken = true;
    std::this_thread::sleep_for(100ms);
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
    EXPECT_NE(window.Inbox()->Retrieval(), nullptr);
    EXPECT_NE(window.Outbox()->Sender(), nullptr);
    EXPECT_NE(window.Printing(), nullptr);
    EXPECT_NE(kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject), nullptr);
  }
  EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject), nullptr);
  automaticWork = true;
}

}  // namespace
