/*
 * Tests for the send thread that delivers queued outbox files by SMTP, or by the POP3 server's
 * XTND XMIT, against a ScriptedServer that plays one side of the conversation; a test passes only
 * when `Finish()` returns an empty list. Most threads are built with `startThread = false`, so the
 * test calls `Pass()` itself and the whole exchange runs on the test thread. The tests that
 * release a started thread wait instead for UM_ENTRYSENT on the recording outbox window. Every
 * thread reads the process-wide settings record, the `automaticWork` switch and the object
 * registry, so SetUp resets them and each test edits and publishes them before the pass that
 * should see them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "kit/Clock.h"
#include "kit/ObjectRegistry.h"
#include "net/Service.h"
#include "shell/Session.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "PostedMessages.h"
#include "ThreadEnd.h"
#include "support/LoopbackOptions.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "work/SendThread.h"
#include "work/WireText.h"

namespace {

using S = testing_support::ScriptedServer;
using testing_support::RecordingWindow;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using work::SendThread;
using namespace std::chrono_literals;
using work_testing::Contains;
using work_testing::Texts;

// Binds the port once, when the thread is built; MovablePortOptions below is for threads that must
// reach a second server later.
net::ClientOptions PortOptions(std::uint16_t port) { return testing_support::OptionsForPort(port); }

// Points every look-up at whatever port `port` holds when the send looks it up.
net::ClientOptions MovablePortOptions(const std::atomic<std::uint16_t>& port) {
  // The lambda keeps a reference to `port`, so the atomic must outlive every send made with these
  // options.
  net::ClientOptions options;
  options.timeout = 5s;
  options.lookupService = [&port](const std::string& name, const std::string&) {
    // The atomic is read at each look-up, so storing a new port sends the next connection to a new
    // server without rebuilding the thread; htons puts the port in network byte order.
    return net::Service::Known(name, htons(port.load()));
  };
  return options;
}

// The greeting, NOOP and HELO exchange that every SMTP session in these tests opens with;
// `client.test` matches the HOSTNAME that SetUp exports.
std::vector<S::Step> SmtpOpening(std::vector<S::Step> rest) {
  std::vector<S::Step> steps{S::Send("220 sink ready\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"),
                             S::Expect("HELO client.test"), S::Send("250 hi\r\n")};
  // The caller's steps follow the opening, so each test scripts only its own transactions and the
  // QUIT.
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// A whole session delivering one message from `from` to this recipient.
std::vector<S::Step> OneMessageTo(const std::string& recipient, const std::string& from = "ann@home.test") {
  // The default sender matches the From address that SetUp publishes.
  return SmtpOpening({
      S::Expect("MAIL FROM:<" + from + ">"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<" + recipient + ">"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  });
}

int CountOf(const std::vector<kit::PostedMessage>& messages, int id) {
  int n = 0;
  // Adds the comparison's bool, 1 for each message with this id.
  for (const auto& m : messages) n += m.id == id;
  return n;
}

class SendThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings record is global, so it goes back to defaults before each test's own changes.
    auto& s = shell::CurrentSettings();
    s = shell::UserSettings::Defaults();
    shell::SetField(s.smtpHost, "127.0.0.1");
    shell::SetField(s.fromAddress, "ann@home.test");
    // 0 delivers by SMTP; MakePop3Thread switches it to 1 for POP3.
    s.deliverVia = 0;
    shell::PublishSettings();
    // Pass() leaves the queue alone when this is false (see AutomaticWorkOffLeavesTheQueueAlone),
    // so it is reset here in case a test left it off.
    shell::automaticWork = true;
    setenv("HOSTNAME", "client.test", 1);
  }
  // The registry keeps raw pointers, some to objects on a test's stack, so they must not survive
  // into the next test.
  void TearDown() override { kit::ObjectRegistry::Instance().Clear(); }

  std::unique_ptr<SendThread> MakeThread(std::uint16_t port) {
    SendThread::Options options;
    options.clock = &m_clock;
    options.smtp = PortOptions(port);
    // No background thread: each `Pass()` call runs one pass on the test's own thread, so the
    // scripted conversation is over when it returns.
    options.startThread = false;
    return std::make_unique<SendThread>(m_networkLock, SendThread::Windows{m_main.Ref(), m_outbox.Ref()}, options);
  }
  // A thread that delivers through the POP3 server's XTND XMIT.
  std::unique_ptr<SendThread> MakePop3Thread(std::uint16_t port) {
    auto& s = shell::CurrentSettings();
    // The delivery route and the POP3 account are published before the thread is built, so the
    // pass logs in as `ann`/`pw`, as the scripts expect.
    s.deliverVia = 1;
    shell::SetField(s.popHost, "127.0.0.1");
    shell::SetField(s.popUserName, "ann");
    shell::SetField(s.popPassword, "pw");
    shell::PublishSettings();
    SendThread::Options options;
    options.clock = &m_clock;
    net::Pop3Options pop3;
    // Copies only the ClientOptions base part (time-out and port look-up) into the POP3 options,
    // keeping their own fields.
    static_cast<net::ClientOptions&>(pop3) = PortOptions(port);
    pop3.configuredPort = port;
    // Only the scripted port is configured; the fallback list is emptied.
    pop3.fallbackPorts.clear();
    options.pop3 = pop3;
    options.startThread = false;
    return std::make_unique<SendThread>(m_networkLock, SendThread::Windows{m_main.Ref(), m_outbox.Ref()}, options);
  }
  // The full path returned here is what Enqueue takes and what the UM_ENTRYSENT payload carries
  // back.
  std::string Message(const std::string& name, const std::string& text) {
    m_dir.Write(name, text);
    return m_dir / name;
  }

  TempDir m_dir;
  // The virtual clock moves only when advanced, so a thread waiting on it never wakes up by
  // itself.
  kit::VirtualClock m_clock;
  // Shared network lock; ProfileSwitch tests hold it to keep a send waiting.
  bMutexSemaphore m_networkLock;
  RecordingWindow m_main, m_outbox;
  // Records the alarms raised during the test so they can be counted.
  testing_support::ScriptedDialogs m_dialogs;
};

// As the cases show, the last line end is dropped, so `"a\nb\n"` becomes `"a\r\nb"` and `".x\n"`
// becomes `"..x"`.
TEST(WireText, LineEndsAndLeadingPointsAreMadeSafeForTheWire) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"LF becomes CR LF", "a\nb\n", "a\r\nb"},
      {"CR LF stays single", "a\r\nb", "a\r\nb"},
      {"lone point doubled", "a\n.\nb", "a\r\n..\r\nb"},
      {"point at the start doubled", ".x\n", "..x"},
      {"point inside left alone", "a.b", "a.b"},
  };
  // The case name goes into the failure message, so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(work::PrepareWireText(c.in), c.out) << c.name;
}

TEST_F(SendThreadTest, SameEntryQueuedTwiceIsSentOnce) {
  ScriptedServer server(OneMessageTo("bob@x.test"));
  auto thread = MakeThread(server.Port());
  const std::string path = Message("A0000001.OUT", "To: bob@x.test\nSubject: hi\n\n.line\nend\n");
  // A new entry gets 0.
  EXPECT_EQ(thread->Enqueue(path, true, "A0000001.OUT", SendThread::Release::No), 0);
  // Same path, name differing only in case: Enqueue returns 1 and the queue keeps one entry.
  EXPECT_EQ(thread->Enqueue(path, true, "a0000001.out", SendThread::Release::No), 1);
  EXPECT_EQ(thread->Queued(), 1u);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  // On the wire every LF has become CR LF, an X-Mailer line sits after the headers, the leading
  // point of `.line` is doubled and `.\r\n` ends the data.
  EXPECT_EQ(server.Data(), "To: bob@x.test\r\nSubject: hi\r\nX-Mailer: Ostrail v0.99n \r\n\r\n..line\r\nend\r\n.\r\n");
  EXPECT_EQ(thread->Queued(), 0u);
  auto outbox = m_outbox.Take();
  ASSERT_EQ(CountOf(outbox, shell::UM_ENTRYSENT), 1);
  EXPECT_EQ(*outbox[0].PayloadAs<std::string>(), path);
  // `mp2` is 0 for an entry enqueued with keep set to true; the Bcc test below gets 1 for keep set
  // to false.
  EXPECT_EQ(outbox[0].mp2, 0);  // kept
  auto main = m_main.Take();
  EXPECT_TRUE(Contains(Texts(main, shell::UM_SENDSTATUS), "Send Successful!"));
  // A kept entry's file stays after it is sent.
  EXPECT_TRUE(m_dir.Exists("A0000001.OUT"));
}

// Text goes out by length: a NUL is one byte like any other and never ends a piece early, so
// neither the lines after it nor the empty line after the header are lost.
std::string WithNuls() {
  using namespace std::string_literals;
  // The `s` suffix builds std::string literals whose length includes the embedded NULs; a plain
  // char pointer would end at the first NUL.
  return "To: bob@x.test\nSubject: nul at the end\0\n\nbefore\0after "s + std::string(300, 'x') + "\n\0\nend\n"s;
}
std::string WithNulsOnTheWire() {
  using namespace std::string_literals;
  return "To: bob@x.test\r\nSubject: nul at the end\0\r\nX-Mailer: Ostrail v0.99n \r\n\r\nbefore\0after "s +
         std::string(300, 'x') + "\r\n\0\r\nend\r\n.\r\n"s;
}

// The same NUL-bearing text as below, sent by SMTP; both routes must carry identical bytes.
TEST_F(SendThreadTest, NulInTheTextIsSentWithEveryByteAfterIt) {
  ScriptedServer server(OneMessageTo("bob@x.test"));
  auto thread = MakeThread(server.Port());
  thread->Enqueue(Message("N.OUT", WithNuls()), true, "N.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(server.Data(), WithNulsOnTheWire());
}

// The POP3 route: log in with USER and PASS, then XTND XMIT, then the data.
TEST_F(SendThreadTest, NulInTheTextReachesAPop3ServerWithEveryByteAfterIt) {
  ScriptedServer server({S::Send("+OK ready\r\n"), S::Expect("USER ann"), S::Send("+OK\r\n"), S::Expect("PASS pw"),
                         S::Send("+OK in\r\n"), S::Expect("XTND XMIT"), S::Send("+OK go\r\n"), S::ReceiveData(),
                         S::Send("+OK sent\r\n"), S::Expect("QUIT"), S::Send("+OK bye\r\n")});
  auto thread = MakePop3Thread(server.Port());
  thread->Enqueue(Message("N.OUT", WithNuls()), true, "N.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(server.Data(), WithNulsOnTheWire());
  EXPECT_EQ(thread->Queued(), 0u);
}

TEST_F(SendThreadTest, WithdrawnMessagesNeverGoOutAndMayBeQueuedAgain) {
  ScriptedServer server(OneMessageTo("carl@x.test"));
  auto thread = MakeThread(server.Port());
  const std::string first = Message("A0000001.OUT", "To: bob@x.test\nSubject: one\n\nbody\n");
  const std::string second = Message("A0000002.OUT", "To: carl@x.test\nSubject: two\n\nbody\n");
  thread->Enqueue(first, true, "A0000001.OUT", SendThread::Release::No);
  thread->Enqueue(second, true, "A0000002.OUT", SendThread::Release::No);
  // Empties the queue as a log-out does.
  thread->WithdrawQueued();  // the user logs out
  // Returns 0, not 1: a withdrawn entry no longer counts as already queued.
  EXPECT_EQ(thread->Enqueue(second, true, "A0000002.OUT", SendThread::Release::No), 0);
  thread->Pass();
  // The script holds only carl's session, so any attempt to send bob's message fails it.
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});  // only the message queued afterwards
  EXPECT_EQ(thread->Queued(), 0u);
  EXPECT_EQ(CountOf(m_outbox.Take(), shell::UM_ENTRYSENT), 1);
}

// First transaction: the To and Cc recipients, with the Bcc header left out of the data; second:
// only the hidden recipient, with the Bcc header kept.
TEST_F(SendThreadTest, BccGoesOutAsASecondCopyThatNamesItsRecipients) {
  ScriptedServer server(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<to@x.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<cc@x.test>"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<hidden@x.test>"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  auto thread = MakeThread(server.Port());
  // A no-save message: its file goes once it is sent.
  const std::string path = Message("B.OUT", "To: to@x.test\nCc: cc@x.test\nBcc: hidden@x.test\n\nbody\n");
  // keep = false: the file is deleted after a successful send and UM_ENTRYSENT carries 1 in `mp2`.
  thread->Enqueue(path, false, "B.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  const std::string mailer = "X-Mailer: Ostrail v0.99n \r\n\r\nbody\r\n.\r\n";
  EXPECT_EQ(server.Data(), "To: to@x.test\r\nCc: cc@x.test\r\n" + mailer +
                               "To: to@x.test\r\nCc: cc@x.test\r\nBcc: hidden@x.test\r\n" + mailer);
  EXPECT_FALSE(m_dir.Exists("B.OUT"));
  auto outbox = m_outbox.Take();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].mp2, 1);  // not kept
}

TEST_F(SendThreadTest, AliasNamedThroughAGroupInToAndAgainInCcGetsOneRcpt) {
  m_dir.WriteAll({{"ostr.adr", "Anna Berg\\anna@berg.test\\N\\anna\r\n"},
                  {"ostr.grp", "!friends\\Friends\\N\r\n+anna\r\n+carl@c.test\r\n"}});
  addressing::AddressBook book;
  addressing::AddressGroupManager groups;
  ASSERT_EQ(book.Load(m_dir / "ostr.adr", addressing::ClearFirst::Yes), 0);
  ASSERT_EQ(groups.Load(m_dir / "ostr.grp", addressing::ClearFirst::Yes), 0);
  // Registers stack objects; TearDown clears the registry before they go out of scope.
  kit::ObjectRegistry::Instance().PutObject(addressing::kAddressBookObject, &book);
  kit::ObjectRegistry::Instance().PutObject(addressing::kAddressGroupManagerObject, &groups);
  ScriptedServer server(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<anna@berg.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<carl@c.test>"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  auto thread = MakeThread(server.Port());
  thread->Enqueue(Message("C.OUT", "To: friends\nCc: anna\n\nhi\n"), true, "C.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST_F(SendThreadTest, UnreachableServerStopsThePassWithOneAlarmAndKeepsEveryEntry) {
  // Nothing listens on this port, so each connection attempt fails.
  auto thread = MakeThread(ScriptedServer::UnusedPort());
  for (const char* name : {"1.OUT", "2.OUT", "3.OUT"})
    thread->Enqueue(Message(name, "To: b@x.test\n\nhi\n"), true, name, SendThread::Release::No);
  thread->Pass();
  // The second pass fails again and updates the status, but raises no second alarm, as the checks
  // below show.
  thread->Pass();  // the next pass fails again without a second alarm
  EXPECT_EQ(thread->Queued(), 3u);
  EXPECT_TRUE(thread->RetryDue());
  // Exactly one WA_ERROR alarm across both passes.
  EXPECT_EQ(m_dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_ERROR});
  auto texts = Texts(m_main.Take(), shell::UM_SENDSTATUS);
  // One status line per pass.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "SMTP service unavailable: 127.0.0.1"), 2);
  EXPECT_EQ(CountOf(m_outbox.Take(), shell::UM_ENTRYSENT), 0);
}

// A refused sender or recipient stops the message before DATA (sent to the others, it would count
// as sent and the refused person would never get it); the user is told whom the server refused.
TEST_F(SendThreadTest, RefusedSenderOrRecipientStopsTheMessageBeforeData) {
  struct Case {
    const char* name;
    std::vector<S::Step> conversation;
    const char* status;
  };
  const std::vector<Case> cases{
      {"the only recipient",
       {S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
        S::Expect("RCPT TO:<b@x.test>"), S::Send("550 no such user\r\n")},
       "Not sent: b@x.test was refused: 550 no such user"},
      {"one of two recipients",
       {S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
        S::Expect("RCPT TO:<b@x.test>"), S::Send("250 ok\r\n"),
        S::Expect("RCPT TO:<typo@x.tset>"), S::Send("550 5.1.2 bad destination domain\r\n")},
       "Not sent: typo@x.tset was refused: 550 5.1.2 bad destination domain"},
      {"the sender",
       {S::Expect("MAIL FROM:<ann@home.test>"), S::Send("553 not yours\r\n")},
       "Not sent: the sender ann@home.test was refused: 553 not yours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<S::Step> steps = c.conversation;
    steps.push_back(S::Expect("QUIT"));
    steps.push_back(S::Send("221 bye\r\n"));
    ScriptedServer server(SmtpOpening(steps));
    auto thread = MakeThread(server.Port());
    // m_dialogs collects alarms for the whole test, so each case counts only the alarms it adds
    // itself.
    const std::size_t alarms = m_dialogs.Alarms().size();
    // Only this case needs a second recipient, the one the server refuses.
    const std::string to = std::string(c.name) == "one of two recipients" ? "b@x.test, typo@x.tset" : "b@x.test";
    thread->Enqueue(Message("D.OUT", "To: " + to + "\n\nhi\n"), false, "D.OUT", SendThread::Release::No);
    thread->Pass();
    EXPECT_EQ(server.Finish(), std::vector<std::string>{});  // no DATA
    EXPECT_EQ(server.Data(), "");
    EXPECT_EQ(thread->Queued(), 0u);
    // The entry has left the queue (Queued is 0) and RetryDue stays false, unlike an unreachable
    // server.
    EXPECT_FALSE(thread->RetryDue());  // refused for good, not to be retried
    // The file of a no-save message stays when it was refused, and UM_NOSAVEFAILED is posted.
    EXPECT_TRUE(m_dir.Exists("D.OUT"));
    auto main = m_main.Take();
    EXPECT_EQ(CountOf(main, shell::UM_NOSAVEFAILED), 1);
    EXPECT_TRUE(Contains(Texts(main, shell::UM_SENDSTATUS), c.status));
    EXPECT_EQ(m_dialogs.Alarms().size(), alarms + 1);
    EXPECT_TRUE(m_outbox.Take().empty());  // never marked sent
  }
}

// A 251 reply to RCPT counts as accepted, so DATA is sent; the 554 to DATA then ends the entry for
// good.
TEST_F(SendThreadTest, RefusedTransactionFinishesTheEntryAndReportsANoSaveMessage) {
  ScriptedServer server(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<b@x.test>"), S::Send("251 not local, forwarded\r\n"),
      S::Expect("DATA"), S::Send("554 transaction failed\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  auto thread = MakeThread(server.Port());
  thread->Enqueue(Message("D.OUT", "To: b@x.test\n\nhi\n"), false, "D.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(thread->Queued(), 0u);
  EXPECT_FALSE(thread->RetryDue());  // refused for good, not to be retried
  EXPECT_TRUE(m_dir.Exists("D.OUT"));
  auto main = m_main.Take();
  EXPECT_EQ(CountOf(main, shell::UM_NOSAVEFAILED), 1);
  EXPECT_TRUE(Contains(Texts(main, shell::UM_SENDSTATUS), "Send Unsuccessful - please try resending later"));
  EXPECT_EQ(m_dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_ERROR});
}

// A POP3 `-ERR` to XTND XMIT, unlike a refusal by an SMTP server, leaves the entry queued with a
// retry due.
TEST_F(SendThreadTest, Pop3DeliveryFailureSetsTheFlagAndKeepsTheEntryQueued) {
  ScriptedServer server({S::Send("+OK ready\r\n"), S::Expect("USER ann"), S::Send("+OK\r\n"), S::Expect("PASS pw"),
                         S::Send("+OK in\r\n"), S::Expect("XTND XMIT"), S::Send("-ERR not here\r\n"),
                         S::Expect("QUIT"), S::Send("+OK bye\r\n")});
  auto thread = MakePop3Thread(server.Port());
  thread->Enqueue(Message("E.OUT", "To: b@x.test\n\nhi\n"), true, "E.OUT", SendThread::Release::No);
  thread->Pass();
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(thread->Queued(), 1u);
  EXPECT_TRUE(thread->RetryDue());
  EXPECT_EQ(m_dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_ERROR});
}

TEST_F(SendThreadTest, AutomaticWorkOffLeavesTheQueueAlone) {
  shell::automaticWork = false;
  auto thread = MakeThread(ScriptedServer::UnusedPort());
  thread->Enqueue(Message("F.OUT", "To: b@x.test\n\nhi\n"), true, "F.OUT", SendThread::Release::No);
  // The unused port means a send attempt would fail; the entry simply stays queued.
  thread->Pass();  // returns instead of spinning on the entry it may not send
  EXPECT_EQ(thread->Queued(), 1u);
  // The switch is global, so it is restored for later tests.
  shell::automaticWork = true;
}

TEST_F(SendThreadTest, ReleasingTheGateLetsTheRunningThreadMakeAPass) {
  ScriptedServer server(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<b@x.test>"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  SendThread::Options options;
  options.clock = &m_clock;
  options.smtp = PortOptions(server.Port());
  // `startThread` keeps its default here, so a real background thread runs.
  SendThread thread(m_networkLock, SendThread::Windows{m_main.Ref(), m_outbox.Ref()}, options);
  // Release::Yes lets the running thread make a pass; WaitFor blocks until the outbox hears the
  // send succeed.
  thread.Enqueue(Message("G.OUT", "To: b@x.test\n\nhi\n"), true, "G.OUT", SendThread::Release::Yes);
  EXPECT_TRUE(m_outbox.WaitFor(shell::UM_ENTRYSENT).has_value());
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST_F(SendThreadTest, LeavingEndsASendWaitingForTheEndOfDataReplyAndKeepsTheMessageUnsent) {
  ScriptedServer server(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<b@x.test>"), S::Send("250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Hold(),
  }));
  SendThread::Options options;
  options.clock = &m_clock;  // moves only when the thread sleeps: the ten-minute wait never ends
  options.smtp = PortOptions(server.Port());
  // A started thread, so EndsWithin can destroy it while it waits.
  auto thread = std::make_unique<SendThread>(m_networkLock, SendThread::Windows{m_main.Ref(), m_outbox.Ref()}, options);
  // Not to be kept once sent: the file is the only copy.
  thread->Enqueue(Message("H.OUT", "To: b@x.test\n\nhi\n"), false, "H.OUT", SendThread::Release::Yes);
  ASSERT_TRUE(server.WaitUntilHeld(testing_support::kPatience));
  // Destroys the thread on a helper thread and expects it gone within 2 s of real time, without
  // the clock being advanced.
  EXPECT_TRUE(work_testing::EndsWithin(thread, m_clock, 2s));
  // The no-save file survives, and nothing is reported as sent or as failed.
  EXPECT_TRUE(m_dir.Exists("H.OUT"));
  EXPECT_EQ(CountOf(m_outbox.Take(), shell::UM_ENTRYSENT), 0);
  auto main = m_main.Take();
  EXPECT_EQ(CountOf(main, shell::UM_NOSAVEFAILED), 0);
  EXPECT_FALSE(Contains(Texts(main, shell::UM_SENDSTATUS), "Send Unsuccessful - please try resending later"));
  EXPECT_TRUE(m_dialogs.Alarms().empty());
}

// A profile switched while sends are on their way, as the window thread does it: a settings save
// publishes the edited record; a log-out withdraws the queue, then publishes the next user's.
class ProfileSwitchTest : public SendThreadTest {
 protected:
  // Edits the From address and publishes it, as a settings save does.
  void SaveFrom(const std::string& from) {
    shell::SetField(shell::CurrentSettings().fromAddress, from);
    shell::PublishSettings();
  }
  void LogInAsJoe(SendThread& thread) {
    // The queue is withdrawn before any new settings are published.
    thread.WithdrawQueued();
    shell::CurrentSettings() = shell::UserSettings::Defaults();
    shell::PublishSettings();  // logged out: no From address at all
    // Not published on its own; SaveFrom below publishes it together with joe's From address.
    shell::SetField(shell::CurrentSettings().smtpHost, "127.0.0.1");
    SaveFrom("joe@joe.test");
  }
  std::unique_ptr<SendThread> StartThread() {
    SendThread::Options options;
    options.clock = &m_clock;
    // Movable port, so one thread can be pointed at a second server.
    options.smtp = MovablePortOptions(m_port);
    return std::make_unique<SendThread>(m_networkLock, SendThread::Windows{m_main.Ref(), m_outbox.Ref()}, options);
  }
  void SendAndWait(SendThread& thread, const std::string& name, const std::string& text) {
    thread.Enqueue(Message(name, text), true, name, SendThread::Release::Yes);
    EXPECT_TRUE(m_outbox.WaitFor(shell::UM_ENTRYSENT).has_value());
  }
  // The send options keep a reference to this member; each thread is a local of a test body and is
  // destroyed before the fixture.
  std::atomic<std::uint16_t> m_port{0};
};

TEST_F(ProfileSwitchTest, ASaveDuringASlowSendChangesNothingOfItAndTheNextSendTakesTheNewFrom) {
  // The blind copy goes out in a second transaction, after the server's slow answer to the first.
  ScriptedServer slow(SmtpOpening({
      S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"), S::Expect("RCPT TO:<b@x.test>"),
      S::Send("250 ok\r\n"), S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Hold(),
      S::Send("250 queued\r\n"), S::Expect("MAIL FROM:<ann@home.test>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<dora@x.test>"), S::Send("250 ok\r\n"), S::Expect("DATA"), S::Send("354 go\r\n"),
      S::ReceiveData(), S::Send("250 queued\r\n"), S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  m_port = slow.Port();
  auto thread = StartThread();
  thread->Enqueue(Message("A.OUT", "To: b@x.test\nBcc: dora@x.test\n\nhi\n"), true, "A.OUT", SendThread::Release::Yes);
  // The save happens only once the server is holding its reply to the first DATA.
  ASSERT_TRUE(slow.WaitUntilHeld());
  SaveFrom("ann@work.test");
  slow.Resume();
  EXPECT_TRUE(m_outbox.WaitFor(shell::UM_ENTRYSENT).has_value());
  EXPECT_EQ(slow.Finish(), std::vector<std::string>{});

  ScriptedServer next(OneMessageTo("b@x.test", "ann@work.test"));
  // Later connections go to the second server.
  m_port = next.Port();
  SendAndWait(*thread, "B.OUT", "To: b@x.test\n\nagain\n");
  EXPECT_EQ(next.Finish(), std::vector<std::string>{});
}

// A send that waited for the network while the user logged out and another logged in would
// otherwise go out with the next user's From address (or none at all, from the logged-out record).
TEST_F(ProfileSwitchTest, AMessageWaitingForTheNetworkAtALogInIsWithdrawnNotSentAsTheNextUser) {
  ScriptedServer server(OneMessageTo("b@x.test", "joe@joe.test"));
  m_port = server.Port();
  auto thread = StartThread();
  {
    // Holding the network lock keeps the released send waiting for it.
    SemaphoreHold check(m_networkLock);  // a slow check holds the network
    thread->Enqueue(Message("A.OUT", "To: b@x.test\n\nfrom ann\n"), true, "A.OUT", SendThread::Release::Yes);
    // Polls for up to about five seconds until the send is waiting on the lock.
    for (int i = 0; i < 5000 && m_networkLock.Waiting() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(m_networkLock.Waiting(), 1);  // the send waits for the network
    // The log-in happens while the send still waits; leaving the block releases the lock.
    LogInAsJoe(*thread);
  }
  // Polls until the withdrawal has emptied the queue.
  for (int i = 0; i < 5000 && thread->Queued() > 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(thread->Queued(), 0u);
  // Ann's message never even connected.
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_TRUE(m_dir.Exists("A.OUT"));  // still in ann's outbox, unsent

  SendAndWait(*thread, "J.OUT", "To: b@x.test\n\nfrom joe\n");
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  // Only joe's message reached the server.
  EXPECT_EQ(server.Data(), "To: b@x.test\r\nX-Mailer: Ostrail v0.99n \r\n\r\nfrom joe\r\n.\r\n");
}

}  // namespace
