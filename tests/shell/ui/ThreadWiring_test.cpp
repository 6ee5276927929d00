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
#include "support/LoopbackOptions.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "shell/ui/StatusBar.h"

using namespace shell;
using namespace std::chrono_literals;
using S = testing_support::ScriptedServer;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WorkingDirectory;

namespace {

// A POP3 session: greeting and log-in (user "ann" unless named), the given steps, then the farewell.
std::vector<S::Step> Pop3Session(std::vector<S::Step> middle, const std::string& user = "ann",
                                 const std::string& password = "pw") {
  std::vector<S::Step> steps{S::Send("+OK ready\r\n"), S::Expect("USER " + user), S::Send("+OK\r\n"),
                             S::Expect("PASS " + password), S::Send("+OK in\r\n")};
  steps.insert(steps.end(), middle.begin(), middle.end());
  steps.push_back(S::Expect("QUIT"));
  steps.push_back(S::Send("+OK bye\r\n"));
  return steps;
}

// Stands in for the main window and acts when a check posts the given status text, on the thread
// that runs the check (in these tests the test's own, which is also the window thread).
class ActingWindow final : public kit::Window {
 public:
  ActingWindow(std::string text, std::function<void()> act) : m_text(std::move(text)), m_act(std::move(act)) {}
  ~ActingWindow() override { StopPosts(); }

 protected:
  void Enqueue(kit::PostedMessage message) override {
    if (auto* text = message.PayloadAs<std::string>(); text && *text == m_text) m_act();
  }

 private:
  std::string m_text;
  std::function<void()> m_act;
};

// What a check of a server holding `onServer` messages asks of a client whose counter says it has
// read `read` of them; message n has the subject "n<n>".
std::vector<S::Step> NewMessages(int onServer, int read, const std::string& user = "ann",
                                 const std::string& password = "pw") {
  std::string listing;
  for (int i = 1; i <= onServer; ++i) listing += std::to_string(i) + " uid" + std::to_string(i) + "\r\n";
  std::vector<S::Step> steps{S::Expect("STAT"), S::Send("+OK " + std::to_string(onServer) + " 100\r\n"),
                             S::Expect("UIDL"), S::Send("+OK\r\n" + listing + ".\r\n")};
  for (int i = read + 1; i <= onServer; ++i) {
    steps.push_back(S::Expect("RETR " + std::to_string(i)));
    steps.push_back(S::Send("+OK\r\nSubject: n" + std::to_string(i) + "\r\n\r\nbody\r\n.\r\n"));
  }
  return Pop3Session(steps, user, password);
}

// Fills in and confirms the log-in dialog (either mode) as soon as it is up.
void AnswerLogInForm(const QString& user, const QString& password) {
  WhenModal([user, password](QWidget* form) {
    form->findChild<QLineEdit*>("1701")->setText(user);
    form->findChild<QLineEdit*>("1702")->setText(password);
    form->findChild<QPushButton*>("1")->click();
  });
}

// The names of the received message files in a directory.
std::vector<std::string> ReceivedFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(directory)) return names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    if (e.path().extension() == ".RCV") names.push_back(e.path().filename());
  return names;
}

int IndexLineCount(const std::filesystem::path& index) {
  if (!std::filesystem::exists(index)) return 0;
  auto list = store::LoadMailList(index);
  return list ? int(list->entries.Count()) : 0;
}

std::string FilterInboxPath() {
  auto* filters = kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(addressing::kFilterManagerObject);
  return filters ? filters->InboxIndexPath() : "(no filter manager)";
}

// Asks for a check now and waits until the retrieval thread has been through it (its countdown
// starts over), so that a check that does nothing can be told from one that has not run yet.
void CheckAndWait(ui::MailWin& window) {
  work::MailThread* thread = window.Inbox()->Retrieval();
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

TEST_F(ThreadWiringTest, LogInPointsChecksAndFiltersAtTheNewUsersInbox) {
  WriteProfile();
  UserSettings joe = settings;
  SetField(joe.userDirectory, "joe");
  SetField(joe.loginPassword, "Sesame");
  SetField(joe.popUserName, "joe");
  SetField(joe.popPassword, "jpw");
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
  EXPECT_EQ(window.Inbox()->EntryAt(0)->subject(), "n1");
  EXPECT_EQ(ReceivedFiles(dir / "joe").size(), 1u);
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 1);
  EXPECT_EQ(ReadPopCounter(dir / "joe.cfg"), 1);
  // Nothing of it in the previous user's store or profile.
  EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
  EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
}

// Writes an outbox index holding one unsent message, the file beside it.
void WriteOutbox(TempDir& dir, const UserSettings& owner, const std::string& name, const std::string& text) {
  const std::string outboxIndex = OutboxIndexPath(owner);
  const std::string base = dir.Path() + "/";
  const std::string relative = outboxIndex.rfind(base, 0) == 0 ? outboxIndex.substr(base.size()) : outboxIndex;
  const std::string message = relative.substr(0, relative.rfind('/') + 1) + name;
  dir.Write(message, text);
  std::string line, path = dir / message;
  store::BuildIndexLine(text, line, path);
  dir.Write(relative, line + "\r\n");
  store::WriteMessageCtr(dir / relative, 1);
}

char OutboxStatus(const std::string& outboxIndex, const std::string& name) {
  auto list = store::LoadMailList(outboxIndex);
  const store::MailEntry* entry = list ? store::FindMailEntry(*list, name) : nullptr;
  return entry ? entry->status() : '?';
}

// A slow SMTP server holds ann's send while she logs out and joe logs in; a check asked for in the
// meantime waits for the network. The send finishes as ann's (its blind copy, sent after the
// log-in, still from ann), its sent mark does not land on joe's message of the same name, the
// check that follows is joe's throughout, and joe's message goes out from joe.
TEST_F(ThreadWiringTest, AtALogInTheSendUnderWayStaysTheFirstUsersAndWhatFollowsIsTheNewUsers) {
  WriteProfile();
  UserSettings joe = settings;
  SetField(joe.userDirectory, "joe");
  SetField(joe.loginPassword, "Sesame");
  SetField(joe.popUserName, "joe");
  SetField(joe.popPassword, "jpw");
  SetField(joe.fromAddress, "joe@joe.test");
  ASSERT_TRUE(SaveSettings(joe, dir / "joe.cfg"));
  WriteOutbox(dir, settings, "A0000001.OUT", "To: bob@x.test\nBcc: dora@x.test\nSubject: ann's\n\nhello\n");
  WriteOutbox(dir, joe, "A0000001.OUT", "To: carl@x.test\nSubject: joe's\n\nhi\n");
  const std::string joesOutbox = dir / OutboxIndexPath(joe);

  auto smtpSession = [](const std::string& from, const std::string& to, bool slowWithCopy) {
    std::vector<S::Step> steps{S::Send("220 sink ready\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"),
                               S::Expect("HELO client.test"), S::Send("250 hi\r\n"),
                               S::Expect("MAIL FROM:<" + from + ">"), S::Send("250 ok\r\n"),
                               S::Expect("RCPT TO:<" + to + ">"), S::Send("250 ok\r\n"), S::Expect("DATA"),
                               S::Send("354 go\r\n"), S::ReceiveData()};
    if (slowWithCopy)
      steps.insert(steps.end(), {S::Hold(), S::Send("250 queued\r\n"), S::Expect("MAIL FROM:<" + from + ">"),
                                 S::Send("250 ok\r\n"), S::Expect("RCPT TO:<dora@x.test>"), S::Send("250 ok\r\n"),
                                 S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData()});
    steps.insert(steps.end(), {S::Send("250 queued\r\n"), S::Expect("QUIT"), S::Send("221 bye\r\n")});
    return steps;
  };
  ScriptedServer annsSend(smtpSession("ann@home.test", "bob@x.test", true));
  ScriptedServer joesCheck(NewMessages(1, 0, "joe", "jpw"));
  CurrentOptions().popPort = joesCheck.Port();
  std::atomic<std::uint16_t> smtpPort{annsSend.Port()};
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  work::SendThread::Options options;
  options.smtp.timeout = 5s;
  options.smtp.lookupService = [&smtpPort](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(smtpPort.load()));
  };
  window.Outbox()->StartSending(window.Inbox()->Retrieval()->NetworkLock(), window.Ref(), options);
  dialogs.Answer(kit::MBID_YES);  // "Unsent Mail Exists": ann's message is queued
  ShowAndWait(window);
  // The queueing is a posted message of its own: events go on being handled while the send starts.
  ASSERT_TRUE(ProcessEventsUntil([&] { return annsSend.WaitUntilHeld(1ms); }, 10000));

  window.OnCommand(CMD_CHECK_MAIL);
  bMutexSemaphore& network = window.Inbox()->Retrieval()->NetworkLock();
  ASSERT_TRUE(ProcessEventsUntil([&] { return network.Waiting() == 1; }));  // the check waits for the send
  AnswerLogInForm("joe", "Sesame");
  window.OnCommand(CMD_LOGIN);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.CurrentUser() == "joe"; }));
  annsSend.Resume();
  EXPECT_EQ(annsSend.Finish(), std::vector<std::string>{});
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 1; }, 10000));
  EXPECT_EQ(joesCheck.Finish(), std::vector<std::string>{});
  EXPECT_EQ(ReadPopCounter(dir / "joe.cfg"), 1);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 1);
  ProcessEventsUntil([] { return false; }, 200);  // what the send posted has arrived
  ASSERT_NE(window.Outbox()->EntryAt(0), nullptr);
  EXPECT_NE(window.Outbox()->EntryAt(0)->status(), 'S');
  EXPECT_NE(OutboxStatus(joesOutbox, "A0000001.OUT"), 'S');

  ScriptedServer joesSend(smtpSession("joe@joe.test", "carl@x.test", false));
  smtpPort = joesSend.Port();
  window.Outbox()->Post(UM_QUEUEUNSENT);
  ASSERT_TRUE(ProcessEventsUntil([&] { return OutboxStatus(joesOutbox, "A0000001.OUT") == 'S'; }, 10000));
  EXPECT_EQ(joesSend.Finish(), std::vector<std::string>{});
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

TEST_F(ThreadWiringTest, ACheckUnderWayAtALogInKeepsToTheInboxItBeganWith) {
  CurrentSettings() = settings;
  std::filesystem::create_directories(dir / "joe");
  ScriptedServer server(NewMessages(2, 0));
  CurrentOptions().popPort = server.Port();
  PublishSettings();
  ui::IndexForm inbox(nullptr, dir / "mail/ostr.ndx");
  inbox.LoadRows();
  // The log-in comes between the first message and the second.
  ActingWindow main("Retrieving message #2 of 2 ...", [&] { inbox.SetInboxIndexPath(dir / "joe/ostr.ndx"); });
  testing_support::RecordingWindow folders;
  kit::VirtualClock clock(1'700'000'000);
  work::MailThread::Options options;
  options.clock = &clock;
  options.startThread = false;
  inbox.StartRetrieval(main.Ref(), folders.Ref(), options);
  inbox.Retrieval()->SetCountdown(-1);
  inbox.Retrieval()->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  QApplication::processEvents();  // the first message's entry, posted before the log-in

  // Both arrived before their group was made safe and indexed, which came after the log-in: neither
  // is indexed for joe, their files are gone again, and both are fetched at ann's next check.
  EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
  EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
  EXPECT_TRUE(ReceivedFiles(dir / "joe").empty());
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 0);
  EXPECT_EQ(inbox.RowCount(), 0);  // the view shows joe's inbox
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

TEST_F(ThreadWiringTest, ACheckWhileLoggedOutStoresNothingAndReachesNoServer) {
  WriteProfile();
  std::filesystem::create_directories(dir / "drop");
  dir.Write("drop/waiting.rcv", "From: bob@x.test\nSubject: waiting\n\nbody\n");
  ScriptedServer server(Pop3Session({S::Expect("STAT"), S::Send("+OK 0 0\r\n")}));
  CurrentOptions().popPort = server.Port();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ShowAndWait(window);
  LogOut(window);

  // Whatever the logged-out record holds (here a server to fetch from, or local mail waiting), a
  // check has no inbox to store into; the record's default user directory is the store just left.
  UserSettings& record = CurrentSettings();
  ASSERT_EQ(FieldText(record.userDirectory), "mail");
  SetField(record.popHost, "127.0.0.1");
  SetField(record.popUserName, "ann");
  SetField(record.popPassword, "pw");
  SetField(record.localMailPath, dir / "drop");
  for (std::int16_t readVia : {1, 0}) {
    SCOPED_TRACE(readVia == 1 ? "POP3" : "local");
    record.readVia = readVia;
    PublishSettings();
    window.Status()->SetMailText("logged out");
    CheckAndWait(window);
    EXPECT_EQ(window.Status()->MailText().toStdString(), "logged out");
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
    EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
    EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
    EXPECT_FALSE(ReadSmtpDate(dir / "mail.cfg"));
    EXPECT_TRUE(dir.Exists("drop/waiting.rcv"));
    EXPECT_TRUE(dialogs.Alarms().empty());
  }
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
    EXPECT_EQ(mainWindow->Inbox()->Retrieval()->BackgroundCount(), -1);
    Deactivate(*mainWindow);
    return *mainWindow;
  }
  std::unique_ptr<ProgramProfile> profile;  // outlives the window
  std::unique_ptr<ui::MailWin> mainWindow;
  std::unique_ptr<QWidget> other;
};

TEST_F(BackgroundCountTest, InTheBackgroundNewMailIsCountedAndBeepsUntilTheWindowIsActivated) {
  ui::MailWin& window = OpenInBackground(1);
  work::MailThread* thread = window.Inbox()->Retrieval();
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
  EXPECT_EQ(window.Inbox()->Retrieval()->BackgroundCount(), -1);
  Check(window, NewMessages(2, 0));
  EXPECT_EQ(Beeps(), 1u);  // new mail always sounds
  Check(window, NewMessages(2, 2));
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(window.windowTitle().toStdString(), window.ClockTitleShown().toStdString());
}

}  // namespace
