// The mail service with recording windows in place of the program's windows: its threads against
// scripted servers on 127.0.0.1, and the order in which a profile switch reaches them.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addressing/FilterManager.h"
#include "kit/ObjectRegistry.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "PostedMessages.h"
#include "support/IndexedMessages.h"
#include "support/LoopbackOptions.h"
#include "support/Pop3Scripts.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/StoreContents.h"
#include "support/TempDir.h"
#include "support/TestAccounts.h"
#include "work/MailService.h"

namespace {

using namespace shell;
using namespace std::chrono_literals;
using namespace testing_support;
using S = ScriptedServer;
using work::MailService;
using work_testing::Texts;

// Stands in for the main window and acts when a check posts the given status text, on the thread
// that runs the check.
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

// The message file whose sending the send thread reports to the outbox next.
std::string NextSent(RecordingWindow& outbox) {
  std::optional<kit::PostedMessage> sent = outbox.WaitFor(UM_ENTRYSENT);
  if (!sent || sent->mp1 != kEntrySentBySendThread || !sent->PayloadAs<std::string>()) return "(none)";
  return *sent->PayloadAs<std::string>();
}

class MailServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
    automaticWork = true;
    setenv("HOSTNAME", "client.test", 1);
    std::filesystem::create_directories(dir / "mail");
    settings = AnnsAccount("mail");
    ASSERT_TRUE(SaveSettings(settings, dir / "mail.cfg"));
    CurrentSettings() = settings;
    joe = JoesAccount(settings);
    ASSERT_TRUE(SaveSettings(joe, dir / "joe.cfg"));
    std::filesystem::create_directories(dir / "joe");
    kit::ObjectRegistry::Instance().PutObject(kFilterManagerObject, &filters);
  }
  void TearDown() override {
    kit::ObjectRegistry::Instance().PutObject(kFilterManagerObject, static_cast<addressing::FilterManager*>(nullptr));
  }
  // A service whose checks and purges the test runs itself, on its own thread.
  std::unique_ptr<MailService> Service(MailService::Options options = {}) {
    options.retrieval.startThread = false;
    return std::make_unique<MailService>(MailService::Windows{main.Ref(), inbox.Ref(), outbox.Ref(), folders.Ref()},
                                         std::move(options));
  }
  static void Check(MailService& service) {
    service.CheckNow();
    service.Retrieval()->Polling();
  }
  // As a log-in does it: the profile file named, then its record loaded.
  void LogInAsJoe(MailService& service) {
    service.EnterProfile([this] {
      CurrentOptions().userProfileFile = "joe.cfg";
      CurrentSettings() = joe;
    });
  }

  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  addressing::FilterManager filters;
  UserSettings settings;
  UserSettings joe;
  RecordingWindow main, inbox, outbox, folders;
};

TEST_F(MailServiceTest, ACheckStoresIntoTheInboxAndAnnouncesEachNewEntryToTheInboxView) {
  ScriptedServer server(Pop3Session({
      S::Expect("STAT"), S::Send("+OK 1 100\r\n"), S::Expect("UIDL"), S::Send("+OK\r\n1 uid1\r\n.\r\n"),
      S::Expect("RETR 1"), S::Send("+OK\r\nFrom: bob@x.test\r\nSubject: fetched\r\n\r\nbody\r\n.\r\n"),
  }));
  CurrentOptions().popPort = server.Port();
  auto service = Service();
  EXPECT_EQ(service->Paths(), (work::StorePaths{"mail/ostr.ndx", "mail/ostr.out", "mail/folders.ndx"}));
  Check(*service);
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  std::vector<kit::PostedMessage> posted = inbox.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, UM_ADDINDEXENTRY);
  auto* entry = posted[0].PayloadAs<std::unique_ptr<store::MailEntry>>();
  ASSERT_TRUE(entry && *entry);
  EXPECT_EQ((*entry)->subject(), "fetched");
  EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 1);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 1);
}

TEST_F(MailServiceTest, APurgeDeletesWhatTheCounterCoversAndResetsItUnlessALogOutTookItBack) {
  WritePopCounter(dir / "mail.cfg", 2);
  ScriptedServer server(
      Pop3Session({S::Expect("DELE 1"), S::Send("+OK\r\n"), S::Expect("DELE 2"), S::Send("+OK\r\n")}));
  CurrentOptions().popPort = server.Port();
  auto service = Service();
  service->Purge(2);
  EXPECT_EQ(service->Retrieval()->Purge(), 2);
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
  EXPECT_EQ(service->Retrieval()->NextIndex(), 1);

  // Asked for, then the user leaves before it began: the next user's server never sees it.
  service->Purge(2);
  service->LeaveProfile({});
  LogInAsJoe(*service);
  EXPECT_EQ(service->Retrieval()->Purge(), 0);
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(MailServiceTest, ALogInPointsChecksAndFiltersAtTheNewUsersStore) {
  ScriptedServer server(NewMessages(1, 0, "joe", "jpw"));
  CurrentOptions().popPort = server.Port();
  auto service = Service();
  EXPECT_EQ(filters.InboxIndexPath(), "mail/ostr.ndx");
  service->LeaveProfile([] { CurrentSettings() = UserSettings::Defaults(); });
  EXPECT_EQ(filters.InboxIndexPath(), "");
  EXPECT_EQ(service->Paths(), work::StorePaths{});

  LogInAsJoe(*service);
  EXPECT_EQ(filters.InboxIndexPath(), "joe/ostr.ndx");
  EXPECT_EQ(service->Paths(), (work::StorePaths{"joe/ostr.ndx", "joe/ostr.out", "joe/folders.ndx"}));
  Check(*service);
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(ReceivedFiles(dir / "joe").size(), 1u);
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 1);
  EXPECT_EQ(ReadPopCounter(dir / "joe.cfg"), 1);
  // Nothing of it in the previous user's store or profile.
  EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
  EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
}

TEST_F(MailServiceTest, ACheckUnderWayAtALogInKeepsToTheInboxItBeganWith) {
  ScriptedServer server(NewMessages(2, 0));
  CurrentOptions().popPort = server.Port();
  std::unique_ptr<MailService> service;
  // The log-in comes between the first message and the second.
  ActingWindow acting("Retrieving message #2 of 2 ...", [&] { LogInAsJoe(*service); });
  kit::VirtualClock clock(1'700'000'000);
  MailService::Options options;
  options.retrieval.clock = &clock;
  options.retrieval.startThread = false;
  service = std::make_unique<MailService>(MailService::Windows{acting.Ref(), inbox.Ref(), outbox.Ref(), folders.Ref()},
                                          options);
  Check(*service);
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});

  // Both arrived before their group was made safe and indexed, which came after the log-in: neither
  // is indexed for joe, their files are gone again, and both are fetched at ann's next check.
  EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
  EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
  EXPECT_TRUE(ReceivedFiles(dir / "joe").empty());
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 0);
  EXPECT_TRUE(inbox.Take().empty());
}

TEST_F(MailServiceTest, ACheckWhileLoggedOutStoresNothingAndReachesNoServer) {
  std::filesystem::create_directories(dir / "drop");
  dir.Write("drop/waiting.rcv", "From: bob@x.test\nSubject: waiting\n\nbody\n");
  ScriptedServer server(Pop3Session({S::Expect("STAT"), S::Send("+OK 0 0\r\n")}));
  CurrentOptions().popPort = server.Port();
  auto service = Service();
  // Whatever the logged-out record holds (here a server to fetch from, or local mail waiting), a
  // check has no inbox to store into; the record's default user directory is the store just left.
  service->LeaveProfile([&] {
    UserSettings& record = CurrentSettings();
    record = UserSettings::Defaults();
    SetField(record.popHost, "127.0.0.1");
    SetField(record.popUserName, "ann");
    SetField(record.popPassword, "pw");
    SetField(record.localMailPath, dir / "drop");
  });
  ASSERT_EQ(FieldText(CurrentSettings().userDirectory), "mail");
  for (std::int16_t readVia : {1, 0}) {
    SCOPED_TRACE(readVia == 1 ? "POP3" : "local");
    CurrentSettings().readVia = readVia;
    service->Publish();
    Check(*service);
    EXPECT_TRUE(Texts(main.Take(), UM_MAILSTATUS).empty());
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(ReceivedFiles(dir / "mail").empty());
    EXPECT_EQ(IndexLineCount(dir / "mail/ostr.ndx"), 0);
    EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
    EXPECT_FALSE(ReadSmtpDate(dir / "mail.cfg"));
    EXPECT_TRUE(dir.Exists("drop/waiting.rcv"));
    EXPECT_TRUE(dialogs.Alarms().empty());
  }
}

// A slow SMTP server holds ann's send while she logs out and joe logs in; a check asked for in the
// meantime waits for the network. The send finishes as ann's (its blind copy, sent after the
// log-in, still from ann) and is reported by its path in ann's outbox; the check that follows is
// joe's throughout, and joe's message goes out from joe.
TEST_F(MailServiceTest, AtALogInTheSendUnderWayStaysTheFirstUsersAndWhatFollowsIsTheNewUsers) {
  WriteIndexedMessages(
      dir, "mail/ostr.out", {{"A0000001.OUT", "To: bob@x.test\nBcc: dora@x.test\nSubject: ann's\n\nhello\n"}});
  WriteIndexedMessages(dir, "joe/ostr.out",
                                        {{"A0000001.OUT", "To: carl@x.test\nSubject: joe's\n\nhi\n"}});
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
  MailService::Options options;
  options.sending.smtp = OptionsForPort(0);
  options.sending.smtp.lookupService = [&smtpPort](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(smtpPort.load()));
  };
  auto service = Service(options);
  ASSERT_TRUE(service->QueueFromOutbox("A0000001.OUT", true));
  ASSERT_TRUE(annsSend.WaitUntilHeld(10s));

  service->CheckNow();
  std::thread check([&] { service->Retrieval()->Polling(); });
  for (int i = 0; i < 10000 && service->NetworkLock().Waiting() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(service->NetworkLock().Waiting(), 1);  // the check waits for the send
  LogInAsJoe(*service);
  annsSend.Resume();
  check.join();
  EXPECT_EQ(annsSend.Finish(), std::vector<std::string>{});
  EXPECT_EQ(joesCheck.Finish(), std::vector<std::string>{});
  EXPECT_EQ(ReadPopCounter(dir / "joe.cfg"), 1);
  EXPECT_EQ(ReadPopCounter(dir / "mail.cfg"), 0);
  EXPECT_EQ(IndexLineCount(dir / "joe/ostr.ndx"), 1);
  // Reported by its path, so that the view now showing joe's outbox marks nothing of joe's.
  EXPECT_EQ(NextSent(outbox), "mail/A0000001.OUT");

  ScriptedServer joesSend(smtpSession("joe@joe.test", "carl@x.test", false));
  smtpPort = joesSend.Port();
  ASSERT_TRUE(service->QueueFromOutbox("A0000001.OUT", true));
  EXPECT_EQ(NextSent(outbox), "joe/A0000001.OUT");
  EXPECT_EQ(joesSend.Finish(), std::vector<std::string>{});
}

TEST_F(MailServiceTest, AnOutgoingMessageIsStoredInTheOutboxOfTheUserLoggedIn) {
  auto service = Service();
  store::MailMessage message;
  message.header = "To: bob@x.test\nSubject: stored\n";
  message.body = "hello\n";
  std::string problem;
  std::optional<std::string> name = service->StoreOutgoing(message, problem);
  ASSERT_TRUE(name) << problem;
  auto list = store::LoadMailList(dir / "mail/ostr.out");
  ASSERT_TRUE(list);
  ASSERT_NE(store::FindMailEntry(*list, *name), nullptr);
  EXPECT_EQ(store::FindMailEntry(*list, *name)->subject(), "stored");
  EXPECT_FALSE(service->QueueFromOutbox("A9999999.OUT", true));  // no such file in the outbox

  service->LeaveProfile({});
  EXPECT_FALSE(service->StoreOutgoing(message, problem));
  EXPECT_EQ(problem, "No outbox is open (no user is logged in).");
  EXPECT_FALSE(service->QueueFromOutbox(*name, true));
}

TEST_F(MailServiceTest, ServicesComeAndGoWithTheirThreads) {
  automaticWork = false;  // the threads run but reach no server
  for (int i = 0; i < 3; ++i) {
    MailService service(MailService::Windows{main.Ref(), inbox.Ref(), outbox.Ref(), folders.Ref()});
    EXPECT_NE(service.Retrieval(), nullptr);
    EXPECT_NE(service.Sender(), nullptr);
    EXPECT_NE(service.Worker(), nullptr);
    EXPECT_EQ(service.Printing(), nullptr);  // until the window has its printer
    service.StartPrinting({});
    EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<work::PrintThread>(work::kPrintThreadObject),
              service.Printing());
  }
  EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<work::PrintThread>(work::kPrintThreadObject), nullptr);
  automaticWork = true;
}

}  // namespace
