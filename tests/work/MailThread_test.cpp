#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <sstream>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/Clock.h"
#include "kit/Directory.h"
#include "kit/MutexSemaphore.h"
#include "net/Service.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "PostedMessages.h"
#include "ThreadEnd.h"
#include "support/LoopbackOptions.h"
#include "support/ProgramRun.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"
#include "work/FileNamePattern.h"
#include "work/MailThread.h"
#include "work/NewFileList.h"
#include "work/StartDate.h"

namespace {

using S = testing_support::ScriptedServer;
using testing_support::RecordingWindow;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using work::MailThread;
using namespace std::chrono_literals;
using work_testing::Contains;
using work_testing::Texts;

const kit::PostedMessage* Find(const std::vector<kit::PostedMessage>& messages, int id) {
  for (const auto& m : messages)
    if (m.id == id) return &m;
  return nullptr;
}

std::string Mail(int n) { return "From: x@y.test\r\nSubject: message " + std::to_string(n) + "\r\n\r\nbody\r\n"; }

std::vector<S::Step> Session(int onServer, std::vector<S::Step> rest) {
  std::string listing;
  for (int i = 1; i <= onServer; ++i) listing += std::to_string(i) + " uid" + std::to_string(i) + "\r\n";
  std::vector<S::Step> steps{S::Send("+OK ready\r\n"), S::Expect("USER ann"), S::Send("+OK\r\n"),
                             S::Expect("PASS pw"),     S::Send("+OK in\r\n"), S::Expect("STAT"),
                             S::Send("+OK " + std::to_string(onServer) + " 100\r\n")};
  if (onServer > 0) {
    steps.push_back(S::Expect("UIDL"));
    steps.push_back(S::Send("+OK\r\n" + listing + ".\r\n"));
  }
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

std::vector<S::Step> Retr(int n) { return {S::Expect("RETR " + std::to_string(n)), S::Send("+OK\r\n" + Mail(n) + ".\r\n")}; }
std::vector<S::Step> Dele(int n) { return {S::Expect("DELE " + std::to_string(n)), S::Send("+OK\r\n")}; }
std::vector<S::Step> Quit() { return {S::Expect("QUIT"), S::Send("+OK bye\r\n")}; }

std::vector<S::Step> Join(std::initializer_list<std::vector<S::Step>> parts) {
  std::vector<S::Step> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Ends a thread whose loop sleeps on `clock`, moving the clock on until the loop sees the stop.
void StopLoop(std::unique_ptr<MailThread>& thread, kit::VirtualClock& clock) {
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    thread.reset();
    stopped = true;
  });
  while (!stopped) {
    clock.Advance(200ms);
    std::this_thread::sleep_for(1ms);
  }
  stopper.join();
}

class MailThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = shell::CurrentSettings();
    s = shell::UserSettings::Defaults();
    s.readVia = 1;
    shell::SetField(s.popHost, "127.0.0.1");
    shell::SetField(s.popUserName, "ann");
    shell::SetField(s.popPassword, "pw");
    shell::SetField(s.userDirectory, m_dir / "mail");
    shell::SetField(s.indexFileName, "ostr.ndx");
    shell::SetField(s.localMailPath, m_dir / "drop");
    s.removeFromServer = 0;
    shell::automaticWork = true;
    shell::CurrentOptions().userProfileFile = m_dir / "mail.cfg";
    shell::PublishSettings();
  }

  std::unique_ptr<MailThread> MakeThread(std::uint16_t port, MailThread::FilterStep filters = {}) {
    net::Pop3Options pop3;
    static_cast<net::ClientOptions&>(pop3) = testing_support::OptionsForPort(port);
    pop3.configuredPort = port;
    pop3.fallbackPorts.clear();
    MailThread::Options options;
    options.clock = &m_clock;
    options.pop3 = pop3;
    options.filters = std::move(filters);
    options.startThread = false;
    auto thread = std::make_unique<MailThread>(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                                               options);
    thread->SetCountdown(-1);
    return thread;
  }
  std::string IndexPath() const { return m_dir / "mail/ostr.ndx"; }
  std::vector<std::string> StoredMessages() const {
    std::vector<std::string> names;
    for (const auto& n : kit::ListDirectory(m_dir / "mail"))
      if (n.size() > 4 && n.substr(n.size() - 4) == ".RCV") names.push_back(m_dir.Read("mail/" + n));
    std::sort(names.begin(), names.end());
    return names;
  }
  int IndexLines() const {
    if (!m_dir.Exists("mail/ostr.ndx")) return 0;
    const std::string index = m_dir.Read("mail/ostr.ndx");
    return static_cast<int>(std::count(index.begin(), index.end(), '\n'));
  }
  std::int32_t Counter() const { return shell::ReadPopCounter(m_dir / "mail.cfg"); }
  void SetCounter(std::int32_t n) { shell::WritePopCounter(m_dir / "mail.cfg", n); }

  TempDir m_dir;
  kit::VirtualClock m_clock{1'700'000'000};
  RecordingWindow m_main, m_inbox, m_folders;
  testing_support::ScriptedDialogs m_dialogs;
};

TEST_F(MailThreadTest, LeaveOnServerFetchesPastTheCounterAndMovesItToTheServerCount) {
  SetCounter(5);
  ScriptedServer server(Session(7, Join({Retr(6), Retr(7), Quit()})));
  auto thread = MakeThread(server.Port());
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(Counter(), 7);
  EXPECT_EQ(StoredMessages(), (std::vector<std::string>{Mail(6), Mail(7)}));
  EXPECT_EQ(IndexLines(), 2);
  auto inbox = m_inbox.Take();
  ASSERT_EQ(inbox.size(), 2u);
  auto* entry = inbox[1].PayloadAs<std::unique_ptr<store::MailEntry>>();
  ASSERT_TRUE(entry && *entry);
  EXPECT_EQ((*entry)->subject(), "message 7");
  auto texts = Texts(m_main.Take(), shell::UM_MAILSTATUS);
  EXPECT_TRUE(Contains(texts, "Retrieving message #6 of 7 ..."));
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("(2 new messages)"), std::string::npos) << texts.back();
  EXPECT_EQ(m_dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_NOTE});
}

TEST_F(MailThreadTest, FewerMessagesThanTheCounterExpectsAsksAboutTheCounter) {
  SetCounter(5);
  ScriptedServer server(Session(3, Quit()));
  auto thread = MakeThread(server.Port());
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  auto main = m_main.Take();
  auto* mismatch = Find(main, shell::UM_COUNTMISMATCH);
  ASSERT_NE(mismatch, nullptr);
  EXPECT_EQ(mismatch->mp1, 3);
  EXPECT_EQ(mismatch->mp2, 6);
  EXPECT_EQ(Counter(), 5);
  for (const auto& t : Texts(main, shell::UM_MAILSTATUS)) EXPECT_EQ(t.find("Mail checked"), std::string::npos);
}

TEST_F(MailThreadTest, RemoveModeDeletesWhatItStoredAndWhatEarlierChecksRead) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  SetCounter(5);
  ScriptedServer server(
      Session(7, Join({Retr(6), Retr(7), Dele(6), Dele(7), Dele(1), Dele(2), Dele(3), Dele(4), Dele(5), Quit()})));
  auto thread = MakeThread(server.Port());
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(Counter(), 0);
  EXPECT_EQ(thread->NextIndex(), 1);
  EXPECT_EQ(StoredMessages().size(), 2u);
}

// A table's TAB "." TAB at the end of a read is text: the message is stored whole, and only then
// deleted, and the next reply is read as the reply to the next command.
TEST_F(MailThreadTest, PointBetweenTabsAtTheEndOfAReadIsStoredAsText) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  SetCounter(0);
  const std::string head = "From: x@y.test\r\nSubject: table\r\n\r\nname\t.\t";
  const std::string tail = "value\r\n.\r\n";
  ScriptedServer server(Session(1, Join({{S::Expect("RETR 1"), S::Send("+OK\r\n" + head), S::AwaitRead(), S::Send(tail)},
                                         Dele(1), Quit()})));
  auto thread = MakeThread(server.Port());
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(StoredMessages(), std::vector<std::string>{head + "value\r\n"});
}

TEST_F(MailThreadTest, MessageRefusedTwentyOneTimesIsSkippedAndTheCheckGoesOn) {
  SetCounter(3);
  std::vector<S::Step> refusals;
  for (int i = 0; i < 21; ++i) {
    refusals.push_back(S::Expect("RETR 4"));
    refusals.push_back(S::Send("-ERR busy\r\n"));
  }
  ScriptedServer server(Session(5, Join({refusals, Retr(5), Quit()})));
  auto thread = MakeThread(server.Port());
  const auto before = m_clock.Milliseconds();
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(m_clock.Milliseconds() - before, 20 * 1000 + 3000);  // the pauses, in no real time
  EXPECT_TRUE(Contains(Texts(m_main.Take(), shell::UM_MAILSTATUS), "Error fetching #4 - skipped"));
  EXPECT_EQ(m_dialogs.Alarms(), (std::vector<kit::AlarmType>{kit::WA_WARNING, kit::WA_NOTE}));
  EXPECT_EQ(StoredMessages(), std::vector<std::string>{Mail(5)});
  EXPECT_EQ(Counter(), 5);
}

TEST_F(MailThreadTest, MessageThatCannotBeIndexedStaysOnTheServerAndIsTriedAgain) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  ScriptedServer server(Session(2, Join({Retr(1), Retr(2), Dele(2), Quit()})));
  int calls = 0;
  auto thread = MakeThread(server.Port(), [&](const std::string&, const std::string& record, const std::string&) {
    return ++calls == 1 ? -1 : MailThread::AppendToInbox(m_dir / "mail/ostr.ndx", record);
  });
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});  // no DELE 1
  EXPECT_TRUE(Contains(Texts(m_main.Take(), shell::UM_MAILSTATUS), "Error indexing #1 - leaving on server"));
  EXPECT_EQ(StoredMessages(), std::vector<std::string>{Mail(2)});  // no orphan file of message 1
  EXPECT_EQ(IndexLines(), 1);
}

TEST_F(MailThreadTest, LeaveOnServerCounterStopsBeforeAMessageThatCouldNotBeStored) {
  SetCounter(0);
  ScriptedServer server(Session(3, Join({Retr(1), Retr(2), Retr(3), Quit()})));
  int calls = 0;
  auto thread = MakeThread(server.Port(), [&](const std::string&, const std::string& record, const std::string&) {
    return ++calls == 2 ? -1 : MailThread::AppendToInbox(m_dir / "mail/ostr.ndx", record);
  });
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(Counter(), 1);  // message 2 is fetched again next time, never left behind
}

TEST_F(MailThreadTest, FilterTakingAMessageOutOfTheInboxTellsTheFolderView) {
  ScriptedServer server(Session(1, Join({Retr(1), Quit()})));
  auto thread = MakeThread(server.Port(), [](const std::string&, const std::string&, const std::string&) { return 0; });
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(m_inbox.Count(), 0u);
  EXPECT_NE(Find(m_folders.Take(), shell::UM_FOLDERSCHANGED), nullptr);
}

// Logged out, the thread has no inbox; the profile file still named is the previous user's, so a
// check must neither talk to a server nor write anything, whether it would fetch or import.
TEST_F(MailThreadTest, WithoutAnInboxIndexACheckDoesNothing) {
  kit::MakePrivateDirectory(m_dir / "drop");
  m_dir.Write("drop/waiting.rcv", Mail(1));
  for (std::int16_t readVia : {1, 0}) {
    SCOPED_TRACE(readVia == 1 ? "POP3" : "local");
    shell::CurrentSettings().readVia = readVia;
    shell::PublishSettings();
    ScriptedServer server(Session(1, Join({Retr(1), Quit()})));
    auto thread = MakeThread(server.Port());
    thread->SetIndexPath({});
    thread->Polling();
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(m_main.Count(), 0u);
    EXPECT_EQ(m_inbox.Count(), 0u);
    EXPECT_TRUE(m_dialogs.Alarms().empty());
    EXPECT_FALSE(m_dir.Exists("mail.cfg"));  // neither a counter nor a start date written
    EXPECT_TRUE(kit::ListDirectory(m_dir / "mail").empty());
    EXPECT_TRUE(m_dir.Exists("drop/waiting.rcv"));
  }
}

// A log-in as joe, done as the window does it (the thread taken off ann's inbox, the logged-out
// record published, then joe's, then the thread pointed at joe's inbox), while a check is under
// way with a slow server or while one waits for the network.
class ProfileSwitchCheckTest : public MailThreadTest {
 protected:
  void LogInAsJoe(MailThread& thread) {
    thread.SetIndexPath({});
    auto& s = shell::CurrentSettings();
    s = shell::UserSettings::Defaults();
    shell::PublishSettings();
    s.readVia = 1;
    shell::SetField(s.popHost, "127.0.0.1");
    shell::SetField(s.popUserName, "joe");
    shell::SetField(s.popPassword, "jpw");
    shell::SetField(s.userDirectory, m_dir / "joe");
    shell::CurrentOptions().userProfileFile = m_dir / "joe.cfg";
    shell::PublishSettings();
    thread.SetIndexPath(m_dir / "joe/ostr.ndx");
  }
  // One new message on the server of this user; with `slow`, the answer to STAT is late.
  static std::vector<S::Step> OneNew(const std::string& user, const std::string& password, bool slow = false) {
    std::vector<S::Step> steps{S::Send("+OK ready\r\n"), S::Expect("USER " + user), S::Send("+OK\r\n"),
                               S::Expect("PASS " + password), S::Send("+OK in\r\n"), S::Expect("STAT")};
    if (slow) steps.push_back(S::Hold());
    return Join({steps, {S::Send("+OK 1 100\r\n"), S::Expect("UIDL"), S::Send("+OK\r\n1 uid1\r\n.\r\n")}, Retr(1), Quit()});
  }
  std::unique_ptr<MailThread> Thread() {
    net::Pop3Options pop3;
    pop3.timeout = 5s;
    pop3.lookupService = [this](const std::string& name, const std::string&) {
      return net::Service::Known(name, htons(m_port.load()));
    };
    // The configured port is tried first: one where nothing listens, so that each check goes on to
    // the port its user's server has, whatever this machine runs on the POP3 port itself.
    pop3.configuredPort = ScriptedServer::UnusedPort();
    pop3.fallbackPorts.clear();
    MailThread::Options options;
    options.clock = &m_clock;
    options.pop3 = pop3;
    options.startThread = false;
    return std::make_unique<MailThread>(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                                        options);
  }
  void Check(MailThread& thread) {
    thread.SetCountdown(-1);
    thread.Polling();
  }
  // Lines of an index, 0 when it is missing.
  int LinesOf(const std::string& index) const {
    if (!m_dir.Exists(index)) return 0;
    const std::string text = m_dir.Read(index);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  std::atomic<std::uint16_t> m_port{0};
};

TEST_F(ProfileSwitchCheckTest, ACheckUnderWayAtALogInKeepsToTheFirstUserAndTheNextIsTheNewUsers) {
  kit::MakePrivateDirectory(m_dir / "joe");
  ScriptedServer slow(OneNew("ann", "pw", true));
  m_port = slow.Port();
  auto thread = Thread();
  std::thread check([&] { Check(*thread); });
  ASSERT_TRUE(slow.WaitUntilHeld());
  LogInAsJoe(*thread);
  slow.Resume();
  check.join();
  EXPECT_EQ(slow.Finish(), std::vector<std::string>{});
  EXPECT_EQ(LinesOf("mail/ostr.ndx"), 1);  // ann's message, in ann's inbox, counted in ann's profile
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(LinesOf("joe/ostr.ndx"), 0);
  EXPECT_FALSE(m_dir.Exists("joe.cfg"));

  ScriptedServer next(OneNew("joe", "jpw"));
  m_port = next.Port();
  Check(*thread);
  EXPECT_EQ(next.Finish(), std::vector<std::string>{});
  EXPECT_EQ(LinesOf("joe/ostr.ndx"), 1);
  EXPECT_EQ(shell::ReadPopCounter(m_dir / "joe.cfg"), 1);
  EXPECT_EQ(LinesOf("mail/ostr.ndx"), 1);
  EXPECT_EQ(Counter(), 1);
}

// A check that waited for the network (a slow send held it) begins once it has it: at a log-in in
// between it is the new user's throughout, never the old user's profile with the new user's log-in.
TEST_F(ProfileSwitchCheckTest, ACheckWaitingForTheNetworkAtALogInIsTheNewUsersThroughout) {
  kit::MakePrivateDirectory(m_dir / "joe");
  ScriptedServer server(OneNew("joe", "jpw"));
  m_port = server.Port();
  auto thread = Thread();
  std::thread check;
  {
    SemaphoreHold send(thread->NetworkLock());
    check = std::thread([&] { Check(*thread); });
    for (int i = 0; i < 5000 && thread->NetworkLock().Waiting() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(thread->NetworkLock().Waiting(), 1);
    LogInAsJoe(*thread);
  }
  check.join();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(LinesOf("joe/ostr.ndx"), 1);
  EXPECT_EQ(shell::ReadPopCounter(m_dir / "joe.cfg"), 1);
  EXPECT_EQ(LinesOf("mail/ostr.ndx"), 0);
  EXPECT_FALSE(m_dir.Exists("mail.cfg"));
}

TEST_F(MailThreadTest, FullDiskLeavesEveryMessageOnTheServerOrStoredWhole) {
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  shell::CurrentSettings().removeFromServer = 1;
  shell::SetField(shell::CurrentSettings().userDirectory, disk.Path());
  shell::PublishSettings();
  const std::string big = "Subject: big\r\n\r\n" + std::string(40 * 1024, 'x') + "\r\n";
  ScriptedServer server(Session(2, Join({{S::Expect("RETR 1"), S::Send("+OK\r\n" + big + ".\r\n")},
                                         {S::Expect("RETR 2"), S::Send("+OK\r\n" + big + ".\r\n")}, Dele(1), Quit()})));
  net::Pop3Options pop3;
  const std::uint16_t port = server.Port();
  static_cast<net::ClientOptions&>(pop3) = testing_support::OptionsForPort(port);
  pop3.configuredPort = port;
  pop3.fallbackPorts.clear();
  MailThread thread(disk.Path() + "/ostr.ndx", MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                    MailThread::Options{&m_clock, pop3, {}, false});
  thread.SetCountdown(-1);
  thread.Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});  // message 2 was not deleted
  EXPECT_TRUE(Contains(Texts(m_main.Take(), shell::UM_MAILSTATUS), "Error writing #2 (disk full?) - leaving on server"));
  int whole = 0;
  for (const auto& n : kit::ListDirectory(disk.Path()))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".RCV") {
      std::string content;
      ASSERT_TRUE(kit::ReadWholeFile(disk.Path() + "/" + n, content));
      EXPECT_EQ(content, big);
      ++whole;
    }
  EXPECT_EQ(whole, 1);
}

// A check killed after naming its files but before their index lines were safe left them on its
// list; the next check removes those no index names before it stores anything, and the messages
// (never acknowledged) arrive once.
TEST_F(MailThreadTest, CheckAfterAKilledOneRemovesTheFilesItLeftUnindexed) {
  // Named ahead of the clock (a burst, or a clock set back since).
  std::string line, path = "6553F1FF.RCV";
  store::BuildIndexLine(Mail(7), line, path);
  m_dir.WriteAll({{"mail/6553F1FF.RCV", Mail(7)},
                  {"mail/6553F200.RCV", Mail(1)},
                  {"mail/6553F201.RCV", Mail(2)},
                  {"mail/ostr.ndx", line + "\r\n"},
                  {"mail/ostr.pnd", "ostr.ndx\n6553F1FF.RCV\n6553F200.RCV\n6553F201.RCV\n"}});
  ScriptedServer server(Session(2, Join({Retr(1), Retr(2), Quit()})));
  auto thread = MakeThread(server.Port());
  thread->Polling();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(StoredMessages(), (std::vector<std::string>{Mail(1), Mail(2), Mail(7)}));
  EXPECT_EQ(IndexLines(), 3);
  EXPECT_FALSE(m_dir.Exists("mail/ostr.pnd"));
  // The new files are named after the newest one left, in order, although the clock is behind.
  EXPECT_EQ(m_dir.Read("mail/6553F200.RCV"), Mail(1));
  EXPECT_EQ(m_dir.Read("mail/6553F201.RCV"), Mail(2));
}

// The window asks for the first check as soon as it has started the thread; the thread setting up
// its loop must not count that request away, or the first check waits a whole interval.
TEST_F(MailThreadTest, CheckAskedForAsTheThreadStartsIsMadeAtOnce) {
  ScriptedServer server(Session(0, Quit()));
  kit::VirtualClock clock(1'700'000'000, kit::VirtualClock::SleepMode::WaitForAdvance);
  net::Pop3Options pop3;
  pop3.timeout = 5s;
  pop3.configuredPort = server.Port();
  pop3.fallbackPorts.clear();
  auto thread = std::make_unique<MailThread>(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                                             MailThread::Options{&clock, pop3, {}, true});
  thread->SetCountdown(-1);
  for (int tick = 0; tick < 3 && server.Connections() == 0; ++tick) {
    while (clock.Sleepers() == 0) std::this_thread::yield();
    clock.Advance(200ms);
  }
  // The server counts a connection when its own thread accepts it, which may come a little after
  // the client is through; the virtual clock stays where it is meanwhile, far from a whole interval.
  for (int wait = 0; wait < 500 && server.Connections() == 0; ++wait) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.Connections(), 1);
  StopLoop(thread, clock);
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST_F(MailThreadTest, LeavingEndsACheckStuckOnASilentServerAtOnceKeepingWhatArrivedAndSayingNothing) {
  ScriptedServer server(Session(2, Join({Retr(1), {S::Expect("RETR 2"), S::Hold()}})));
  net::Pop3Options pop3;
  static_cast<net::ClientOptions&>(pop3) = testing_support::OptionsForPort(server.Port(), 0ms);  // 120 s
  pop3.configuredPort = server.Port();
  pop3.fallbackPorts.clear();
  // The clock moves only when the thread's loop sleeps: no time-out can end the wait for message 2.
  auto thread = std::make_unique<MailThread>(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                                             MailThread::Options{&m_clock, pop3, {}, true});
  thread->SetCountdown(-1);
  ASSERT_TRUE(server.WaitUntilHeld(testing_support::kPatience));
  EXPECT_TRUE(work_testing::EndsWithin(thread, m_clock, 2s));
  EXPECT_EQ(StoredMessages(), std::vector<std::string>{Mail(1)});  // made durable on the way out
  EXPECT_EQ(IndexLines(), 1);
  EXPECT_EQ(Counter(), 1);  // never past the message that did not arrive
  for (const auto& text : Texts(m_main.Take(), shell::UM_MAILSTATUS)) {
    EXPECT_EQ(text.find("unavailable"), std::string::npos) << text;
    EXPECT_EQ(text.find("Mail checked"), std::string::npos) << text;
  }
  EXPECT_TRUE(m_dialogs.Alarms().empty());
}

TEST(FileNamePattern, MatchesWholeNamesInAnyLetterCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"ostr.ndx", "*.ndx", true},  {"OSTR.NDX", "*.ndx", true},    {"a.ndx.rcv", "*.ndx", false},
      {"abc", "a?c", true},         {"ac", "a?c", false},           {"a1c", "a#c", true},
      {"abc", "a#c", false},        {"abc", "a=c", true},           {"a1c", "a=c", false},
      {"", "*", true},              {"abc", "*", true},             {"abc", "a*b*c", true},
      {"ab", "a*b*c", false},       {"x.rcv", "[w-z].RCV", true},   {"a.rcv", "[w-z].rcv", false},
      {"q", "[pq]", true},          {"file", "*.*", false},         {"file.x", "*.*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(work::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(StartDate, RoundTripsToTheHundredthAndRejectsNonsense) {
  const work::Centiseconds when = 1'700'000'000LL * 100 + 37;
  EXPECT_EQ(work::DecodeStartDate(work::EncodeStartDate(when)), when);
  EXPECT_FALSE(work::DecodeStartDate(shell::SmtpDate{}).has_value());
}

class LocalImportTest : public MailThreadTest {
 protected:
  void SetUp() override {
    MailThreadTest::SetUp();
    shell::CurrentSettings().readVia = 0;
    shell::PublishSettings();
    kit::MakePrivateDirectory(m_dir / "drop");
  }
  void Drop(const std::string& name, const std::string& text, std::time_t modified) {
    m_dir.Write("drop/" + name, text);
    struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, (m_dir / ("drop/" + name)).c_str(), times, 0);
  }
};

TEST_F(LocalImportTest, ImportsNewerFilesOldestFirstButNeverIndexFiles) {
  const std::time_t base = 1'700'000'000;
  shell::WriteSmtpDate(m_dir / "mail.cfg", work::EncodeStartDate(base * 100));
  Drop("old.rcv", Mail(0), base - 10);
  Drop("second.rcv", Mail(2), base + 20);
  Drop("first.rcv", Mail(1), base + 10);
  Drop("ostr.NDX", "not a message", base + 30);
  auto thread = MakeThread(ScriptedServer::UnusedPort());
  thread->Polling();
  auto inbox = m_inbox.Take();
  ASSERT_EQ(inbox.size(), 2u);
  EXPECT_EQ((*inbox[0].PayloadAs<std::unique_ptr<store::MailEntry>>())->subject(), "message 1");
  EXPECT_EQ(IndexLines(), 2);
  EXPECT_TRUE(m_dir.Exists("drop/first.rcv"));  // not remove mode
  auto stamp = shell::ReadSmtpDate(m_dir / "mail.cfg");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(work::DecodeStartDate(*stamp), (base + 20) * 100);
  // A second check finds nothing new.
  thread->SetCountdown(-1);
  thread->Polling();
  EXPECT_EQ(m_inbox.Count(), 0u);
}

// Sleeps on a virtual clock and runs an action at a given sleep, standing in for another process.
class ActingClock final : public kit::Clock {
 public:
  ActingClock(int atSleep, std::function<void()> action) : m_at(atSleep), m_action(std::move(action)) {}
  std::time_t Now() const override { return m_clock.Now(); }
  std::int64_t Milliseconds() const override { return m_clock.Milliseconds(); }
  void Sleep(std::chrono::milliseconds d) override {
    if (++m_sleeps == m_at) m_action();
    m_clock.Sleep(d);
  }
  int m_sleeps = 0;

 private:
  kit::VirtualClock m_clock{1'700'000'000};
  int m_at;
  std::function<void()> m_action;
};

TEST_F(LocalImportTest, FileStillHeldByTheAgentIsTakenOnceItIsReleasedAndRemovedInRemoveMode) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  shell::WriteSmtpDate(m_dir / "mail.cfg", work::EncodeStartDate(1'600'000'000LL * 100));
  Drop("held.rcv", Mail(1), 1'700'000'000);
  const int agent = ::open((m_dir / "drop/held.rcv").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(agent, LOCK_EX), 0);
  ActingClock clock(10, [agent] { ::close(agent); });
  MailThread thread(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                    MailThread::Options{&clock, std::nullopt, {}, false});
  thread.SetCountdown(-1);
  thread.Polling();
  EXPECT_EQ(clock.m_sleeps, 10);
  EXPECT_EQ(m_inbox.Count(), 1u);
  EXPECT_EQ(StoredMessages(), std::vector<std::string>{Mail(1)});
  EXPECT_FALSE(m_dir.Exists("drop/held.rcv"));
}

TEST_F(LocalImportTest, LoopChecksAfterTheIntervalAndOnlyOnRequestWithoutAutoCheck) {
  auto& s = shell::CurrentSettings();
  s.checkInterval = 0;  // taken as one minute
  s.autoCheck = 0;
  shell::PublishSettings();
  kit::VirtualClock clock(1'700'000'000, kit::VirtualClock::SleepMode::WaitForAdvance);
  auto thread = std::make_unique<MailThread>(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                                             MailThread::Options{&clock, std::nullopt, {}, true});
  // One turn of the loop is one sleep: wait until the thread sleeps its next tick, then end it.
  int expected = 1;
  auto asleep = [&clock, &expected] {
    while (clock.SleepCalls() < expected || clock.Sleepers() == 0) std::this_thread::yield();
  };
  auto step = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      asleep();
      clock.Advance(200ms);
      ++expected;
    }
    asleep();
  };
  int clockPosts = 0;
  auto checks = [this, &clockPosts] {
    auto posted = m_main.Take();
    int n = 0;
    for (const auto& t : Texts(posted, shell::UM_MAILSTATUS)) n += t.rfind("Mail checked at", 0) == 0;
    for (const auto& m : posted) clockPosts += m.id == shell::UM_CLOCK;
    return n;
  };
  step(402);
  EXPECT_EQ(checks(), 0);  // autoCheck off: the interval passes without a check
  thread->SetCountdown(-1);
  step(1);
  EXPECT_EQ(checks(), 1);
  s.autoCheck = 1;
  shell::PublishSettings();
  step(300);
  EXPECT_EQ(checks(), 1);  // one minute later
  EXPECT_GE(clockPosts, 8);  // every 20 s of the 160 s so far
  thread->SetCountdown(-1);
  step(1);
  // Each check time is when the window retries a failed send, if one waits.
  EXPECT_NE(Find(m_main.Take(), shell::UM_RETRYSEND), nullptr);
  StopLoop(thread, clock);
}

// The real delivery agent, fed through a pipe that the test holds, delivering by a map that sends
// every recipient to the fixture's mail path.
class Agent {
 public:
  // `wrapper` runs in front of the agent (a tracer), when given.
  explicit Agent(const std::string& map, std::vector<std::string> wrapper = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::vector<std::string> args = std::move(wrapper);
    for (std::string a : {std::string(OSTRLDA_PATH), std::string("-P"), "-A" + map, std::string("joe")}) args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The leak checker cannot run under a tracer.
    std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    m_input = fds[1];
  }
  ~Agent() {
    if (m_input >= 0) ::close(m_input);
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
  }
  bool Started() const { return m_pid > 0; }
  bool Feed(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(m_input, text.data() + at, text.size() - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Ends the input and returns the exit code (-1 for anything but a normal exit).
  int Finish() {
    ::close(m_input);
    m_input = -1;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // True once the agent is writing its message file in `directory`: the file is there and not
  // empty, or (not yet named) the agent holds it open.
  bool Writing(const std::string& directory) const {
    for (const auto& name : kit::ListDirectory(directory)) {
      struct stat st {};
      if (::stat((directory + "/" + name).c_str(), &st) == 0 && st.st_size > 0) return true;
    }
    const std::string fds = "/proc/" + std::to_string(m_pid) + "/fd";
    for (const auto& name : kit::ListDirectory(fds)) {
      char target[4096];
      const ssize_t n = ::readlink((fds + "/" + name).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(directory + "/", 0) == 0) return true;
    }
    return false;
  }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
};

class AgentImportTest : public LocalImportTest {
 protected:
  void SetUp() override {
    LocalImportTest::SetUp();
    m_dir.Write("mailaddr", "* " + (m_dir / "drop") + "\n");
    // Files are written with the real clock's times: start a little before now.
    shell::WriteSmtpDate(m_dir / "mail.cfg", work::EncodeStartDate((std::time(nullptr) - 60) * 100LL));
  }
  int Deliver(const std::string& input) {
    Agent agent(m_dir / "mailaddr");
    if (!agent.Started() || !agent.Feed(input)) return -1;
    return agent.Finish();
  }
  // The inbox in index order: the content of the file each index line names.
  std::vector<std::string> InboxInOrder() const {
    std::vector<std::string> contents;
    if (!m_dir.Exists("mail/ostr.ndx")) return contents;
    std::istringstream index(m_dir.Read("mail/ostr.ndx"));
    for (std::string line; std::getline(index, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto entry = store::ParseIndexLine(line, 0);
      contents.push_back(entry && m_dir.Exists("mail/" + entry->fileName()) ? m_dir.Read("mail/" + entry->fileName())
                                                                              : "(bad index line) " + line);
    }
    return contents;
  }
};

TEST_F(AgentImportTest, DeliveredMessagesAreImportedWholeInDeliveryOrderAndRemovedFromTheMailPath) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  struct Delivery {
    std::string input, stored;
  } deliveries[] = {
      {"Subject: one\n\nline feeds only\n", "Subject: one\r\n\r\nline feeds only\r\n\n"},
      {"Subject: two\r\n\r\nCR LF\r\nno end", "Subject: two\r\n\r\nCR LF\r\nno end\r\n\n"},
      {"Subject: three\n\nstray\r CR\n\x1a\nafter the end\n", "Subject: three\r\n\r\nstray CR\r\n\n"},
  };
  // Delivery order is known to the file system's clock, which may tick only every few ms: each
  // new file is given a time of its own, a second after the one before.
  std::set<std::string> stamped;
  const std::time_t first = std::time(nullptr) - 30;
  for (const auto& d : deliveries) {
    ASSERT_EQ(Deliver(d.input), 0);
    for (const std::string& name : kit::ListDirectory(m_dir / "drop")) {
      if (!stamped.insert(name).second) continue;
      const timespec times[2] = {{first + std::time_t(stamped.size()), 0}, {first + std::time_t(stamped.size()), 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / ("drop/" + name)).c_str(), times, 0), 0);
    }
  }
  ASSERT_EQ(kit::ListDirectory(m_dir / "drop").size(), 3u);
  auto thread = MakeThread(ScriptedServer::UnusedPort());
  thread->Polling();
  std::vector<std::string> expected;
  for (const auto& d : deliveries) expected.push_back(d.stored);
  EXPECT_EQ(InboxInOrder(), expected);
  EXPECT_EQ(StoredMessages().size(), 3u);
  EXPECT_EQ(m_inbox.Count(), 3u);
  EXPECT_EQ(kit::ListDirectory(m_dir / "drop"), std::vector<std::string>{});
}

bool StraceWorks() {
  return testing_support::ProgramRun("/usr/bin/strace").Args({"-o", "/dev/null", "/bin/true"}).Run().exitCode == 0;
}

TEST_F(AgentImportTest, MessageTheAgentIsStillWritingIsImportedWholeOnceItIsDone) {
  shell::CurrentSettings().removeFromServer = 1;
  shell::PublishSettings();
  // Larger than the agent's write chunk, so that part of it is in its file while the rest waits.
  std::string input = "Subject: long\n\n", stored = "Subject: long\r\n\r\n";
  for (int i = 0; input.size() < 200 * 1024; ++i) {
    input += "line " + std::to_string(i) + "\n";
    stored += "line " + std::to_string(i) + "\r\n";
  }
  stored += "\n";
  struct Case {
    const char* name;
    std::vector<std::string> wrapper;
    bool visibleWhileWriting;
  } cases[] = {
      // The agent names its file only when it is whole: the import finds nothing meanwhile.
      {"unnamed until whole", {}, false},
      // Where unnamed files cannot be made (refused here by a tracer) the agent writes the named file
      // in place, under its lock: the import must wait for the lock.
      {"named while written",
       {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-P", ".", "-e", "trace=openat", "-e",
        "inject=openat:error=EOPNOTSUPP"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.wrapper.empty() && !StraceWorks()) {
      if (std::getenv("CI")) ADD_FAILURE() << "strace cannot trace here";
      continue;
    }
    Agent agent(m_dir / "mailaddr", c.wrapper);
    ASSERT_TRUE(agent.Started());
    ASSERT_TRUE(agent.Feed(input.substr(0, 120 * 1024)));
    for (int i = 0; i < 2000 && !agent.Writing(m_dir / "drop"); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(agent.Writing(m_dir / "drop"));

    // The import's waits go through this clock; it moves only when the test moves it.
    kit::VirtualClock clock(1'700'000'000, kit::VirtualClock::SleepMode::WaitForAdvance);
    MailThread thread(IndexPath(), MailThread::Windows{m_main.Ref(), m_inbox.Ref(), m_folders.Ref()},
                      MailThread::Options{&clock, std::nullopt, {}, false});
    auto importInBackground = [&thread](std::atomic<bool>& done) {
      return std::thread([&thread, &done] {
        thread.SetCountdown(-1);
        thread.Polling();
        done = true;
      });
    };
    // Lets the import's retries run on until it is through.
    auto advanceUntil = [&clock](std::atomic<bool>& done) {
      while (!done) {
        if (clock.Sleepers() > 0) clock.Advance(500ms);
        std::this_thread::yield();
      }
    };
    std::atomic<bool> done{false};
    std::thread import = importInBackground(done);
    while (!done && clock.Sleepers() == 0) std::this_thread::yield();
    EXPECT_EQ(!done, c.visibleWhileWriting) << "whether the import waits for the agent";
    EXPECT_EQ(StoredMessages(), std::vector<std::string>{});
    EXPECT_EQ(IndexLines(), 0);

    ASSERT_TRUE(agent.Feed(input.substr(120 * 1024)));
    ASSERT_EQ(agent.Finish(), 0);
    advanceUntil(done);
    import.join();
    // A second check takes what the first could not see, and nothing twice.
    std::atomic<bool> again{false};
    std::thread second = importInBackground(again);
    advanceUntil(again);
    second.join();
    EXPECT_EQ(StoredMessages(), std::vector<std::string>{stored});
    EXPECT_EQ(IndexLines(), 1);
    EXPECT_EQ(m_inbox.Take().size(), 1u);
    EXPECT_EQ(kit::ListDirectory(m_dir / "drop"), std::vector<std::string>{});
    for (const auto& name : kit::ListDirectory(m_dir / "mail")) ::unlink((m_dir / ("mail/" + name)).c_str());
  }
}

}  // namespace
