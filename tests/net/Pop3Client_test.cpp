/*
 * Drives Pop3Client against scripted loopback servers that play fixed byte sequences and check
 * what the client sends. OptionsFor builds options aimed at one scripted port. Greeted connects
 * and reads the greeting. Session puts the USER/PASS exchange in front of each test's own steps,
 * so the order of Expect and Send steps must match the order of client calls exactly. The tests
 * cover point-stuffing, where a message ends however the reads are cut, size announcements and the
 * expected size derived from them, replies kept for the next command, time-outs on an injected
 * clock, port fallback and the stage error texts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>

#include "kit/Clock.h"
#include "support/LoopbackOptions.h"
#include "net/Pop3Client.h"
#include "support/CountingClock.h"
#include "support/ScriptedServer.h"
#include "support/TraceCapture.h"

using namespace std::chrono_literals;
using testing_support::ScriptedServer;
using S = testing_support::ScriptedServer;
using net::Pop3Client;

namespace {

// Copies only the ClientOptions part of the loopback options into the POP3 options. It then aims
// the configured port at the scripted server and empties the fixed fallback list, so no fixed port
// is tried after a refusal.
net::Pop3Options OptionsFor(std::uint16_t port, std::chrono::milliseconds timeout = 5s) {
  net::Pop3Options options;
  static_cast<net::ClientOptions&>(options) = testing_support::OptionsForPort(port, timeout);
  options.configuredPort = port;
  options.fallbackPorts.clear();
  return options;
}

// A connected client whose greeting has been read.
std::unique_ptr<Pop3Client> Greeted(const ScriptedServer& server, std::chrono::milliseconds timeout = 5s) {
  auto client = std::make_unique<Pop3Client>("127.0.0.1", "ann", "s3cret", Pop3Client::PortChoice::ConfiguredFirst,
                                             OptionsFor(server.Port(), timeout));
  // EXPECT rather than ASSERT: a failed connection or greeting is reported, and the test goes on
  // with a client whose next command will fail.
  EXPECT_TRUE(client->Connected());
  // A null buffer of size zero reads the greeting line and keeps none of its text; every script
  // used with Greeted starts with a greeting for this read.
  EXPECT_TRUE(client->GetResponse(nullptr, 0, Pop3Client::ReadMode::Line));
  return client;
}

// Puts the steps a successful Login needs in front of the given steps: greeting, USER answered
// +OK, then PASS answered +OK. Callers must call Greeted and then Login before their own commands.
std::vector<S::Step> Session(std::vector<S::Step> middle) {
  std::vector<S::Step> steps{S::Send("+OK POP3 ready\r\n"), S::Expect("USER ann"), S::Send("+OK\r\n"),
                             S::Expect("PASS s3cret"), S::Send("+OK logged in\r\n")};
  steps.insert(steps.end(), middle.begin(), middle.end());
  return steps;
}

TEST(Pop3Client, ConversationSendsTheCommandsInOrderAndReadsEveryResponse) {
  const std::string message = "From: a@b\r\nSubject: dots\r\n\r\n..\r\n...leading\r\nend\r\n";
  // The same text as the server sends it: each point at a line start is doubled, so ".." arrives
  // as "..." and "...leading" as "....leading". Retr must remove exactly one point from each.
  const std::string stuffed = "From: a@b\r\nSubject: dots\r\n\r\n...\r\n....leading\r\nend\r\n";
  ScriptedServer server(Session({
      S::Expect("STAT"), S::Send("+OK 2 1320\r\n"),
      S::Expect("UIDL"), S::Send("+OK\r\n1 uid-one\r\n2 uid-two\r\n.\r\n"),
      S::Expect("RETR 1"), S::Send("+OK 1234 octets\r\n" + stuffed + ".\r\n"),
      S::Expect("DELE 1"), S::Send("+OK deleted\r\n"),
      S::Expect("QUIT"), S::Send("+OK bye\r\n"),
  }));
  auto client = Greeted(server);
  ASSERT_TRUE(client->Login());
  int total = 0;
  // Stat returns the message count and stores the total octet count through the pointer.
  EXPECT_EQ(client->Stat(&total), 2);
  EXPECT_EQ(total, 1320);
  // Uidl returns the listing without its status line and without the terminating point line.
  EXPECT_EQ(client->Uidl(), "1 uid-one\r\n2 uid-two\r\n");
  std::vector<std::int32_t> progress;
  client->SetProgress([&](std::int32_t value) { progress.push_back(value); });
  EXPECT_EQ(client->Retr(1), message);
  EXPECT_TRUE(client->TransferComplete());
  // AnnouncedSize comes from the digits in the RETR status line, here 1234. ExpectedSize adds a
  // fifth by integer division: 1234 + 246 = 1480.
  EXPECT_EQ(client->AnnouncedSize(), 1234);
  EXPECT_EQ(client->ExpectedSize(), 1480);  // the announced size and a fifth more
  // At least five values: the first must be 0 and the last four 1, 2, 3 and -1, with at least one
  // unchecked value between them.
  ASSERT_GE(progress.size(), 5u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(std::vector<std::int32_t>(progress.end() - 4, progress.end()), (std::vector<std::int32_t>{1, 2, 3, -1}));
  client->SetProgress(nullptr);
  EXPECT_TRUE(client->Dele(1));
  EXPECT_TRUE(client->Quit());
  // An empty result from Finish is taken as the whole script having played out with every Expect
  // met.
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST(Pop3Client, ResponseStatusesAndTheEmptyLineAfterAGreeting) {
  {
    // The empty line that follows the greeting in the same block is skipped by the next read.
    ScriptedServer server({S::Send("+OK hello\r\n\r\n"), S::Expect("USER ann"), S::Send("-ERR who?\r\n"), S::Hang()});
    auto client = Greeted(server);
    EXPECT_FALSE(client->Login());
    // A USER refused with -ERR ends Login at its first command with status -1.
    EXPECT_EQ(client->Status(), -1);
    // LastResponse holds the text after the status word, with its carriage return kept.
    EXPECT_STREQ(client->LastResponse(), "who?\r");
    // PASS is never sent after a refused USER.
    EXPECT_EQ(server.Finish(), std::vector<std::string>{});
    EXPECT_EQ(server.Lines(), std::vector<std::string>{"USER ann"});
  }
  {
    // A greeting from another protocol has no +OK, so the read fails with the status 10042 the
    // test expects.
    ScriptedServer server({S::Send("220 smtp.example ESMTP\r\n"), S::Hang()});
    Pop3Client client("127.0.0.1", "ann", "pw", Pop3Client::PortChoice::ConfiguredFirst, OptionsFor(server.Port()));
    // An eight-byte buffer keeps seven characters of the longer greeting plus the terminating NUL.
    char text[8];
    EXPECT_FALSE(client.GetResponse(text, sizeof text, Pop3Client::ReadMode::Line));
    EXPECT_EQ(client.Status(), 10042);
    EXPECT_EQ(std::string(text).size(), 7u);  // cut to the destination
  }
}

TEST(Pop3Client, PasswordNeverReachesTheTrace) {
  // TraceCapture collects the trace made while it lives. The PASS command must appear with its
  // argument masked and the password itself nowhere.
  testing_support::TraceCapture trace;
  ScriptedServer server(Session({S::Hang()}));
  auto client = Greeted(server);
  EXPECT_TRUE(client->Login());
  EXPECT_NE(trace.Text().find("PASS ****"), std::string::npos);
  EXPECT_EQ(trace.Text().find("s3cret"), std::string::npos);
}

// The status line cut after its first byte, as a TLS record or TCP segment can end: the response is
// positive and the message whole.
TEST(Pop3Client, StatusLineInPiecesIsJudgedWhole) {
  // Each first write ends at a different point: after one byte, after two, or inside the octet
  // count. AwaitRead makes the client consume that fragment before the rest is sent.
  for (const char* first : {"+", "+O", "+OK 300 oc"}) {
    // The remainder of the full reply after the first piece; for "+O" it begins with "K 300
    // octets".
    const std::string rest = std::string("+OK 300 octets\r\nHi there\r\n.\r\n").substr(std::strlen(first));
    ScriptedServer server({S::Send("+OK\r\n"), S::Expect("RETR 1"), S::Send(first), S::AwaitRead(), S::Send(rest), S::Hang()});
    // Hang keeps the connection open without sending, so a client that waited for more would stop
    // only at the two-second time-out.
    auto client = Greeted(server, 2s);
    EXPECT_EQ(client->Retr(1), "Hi there\r\n") << first;
    EXPECT_TRUE(client->TransferComplete()) << first;
    // 300 must be read from the status line even when, in the third cut, its digits arrive in two
    // reads.
    EXPECT_EQ(client->AnnouncedSize(), 300) << first;
  }
}

// One RETR scenario: the server's whole reply after the greeting, whether the server then closes
// or stays silent, and what Retr, TransferComplete and the two sizes must give.
struct RetrCase {
  const char* name;
  std::string response;        // everything the server sends after "RETR 1", in one write
  bool drop;                   // the server closes after it
  // nullopt where Retr must fail, as for a negative reply.
  std::optional<std::string> text;
  bool complete;
  // 0 where the status line announces no size.
  std::int32_t announced;
  // 96000 where nothing is announced, otherwise the announcement plus a fifth.
  std::int32_t expected;
};

class RetrTest : public testing::TestWithParam<RetrCase> {};

// Plays the greeting, waits for RETR 1, writes the case's reply in one go, then closes or hangs.
// The sizes are checked only when a text came back.
TEST_P(RetrTest, FetchesTheMessage) {
  const RetrCase& c = GetParam();
  std::vector<S::Step> steps{S::Send("+OK\r\n"), S::Expect("RETR 1"), S::Send(c.response)};
  steps.push_back(c.drop ? S::Close() : S::Hang());
  ScriptedServer server(steps);
  auto client = Greeted(server, 2s);
  const auto text = client->Retr(1);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(client->TransferComplete(), c.complete);
  if (c.text) {
    EXPECT_EQ(client->AnnouncedSize(), c.announced);
    EXPECT_EQ(client->ExpectedSize(), c.expected);
  }
  // After an unfinished transfer nothing more may go to the server (no DELE of a partial message).
  if (c.text && !c.complete) {
    EXPECT_FALSE(client->Connected());
  }
}

// The first raw read takes 511 bytes, each later one 513: this status line and body put "\xE9.\r"
// at the very end of the second block.
std::string BlockEndingInE9PointCr() {
  // The status line is 21 bytes, so 490 'a' bytes fill the first 511-byte block. 510 'b' bytes and
  // the three bytes 0xE9, point and CR fill the second block of 513, which leaves the LF to start
  // the third read.
  const std::string status = "+OK message follows\r\n";
  std::string body(511 - status.size(), 'a');
  body += std::string(513 - 3, 'b') + "\xE9.\r" + "\nmore\r\n";
  return status + body;
}

// Appends numbered CRLF lines, each naming the length reached before it, until the text is at
// least size bytes. No line starts with a point, so no stuffing is involved.
std::string Big(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "line " + std::to_string(text.size()) + " of a long message\r\n";
  return text;
}

// The lambda at the end turns case names into test names. Sizes: 300 announced gives 360 expected,
// and 3000 gives 3600. A reply without digits, or with "0 octets", announces nothing and expects
// 96000. The 250000-byte message is expected at 288000, three times that default. The E9 case
// expects the reply without its 21-byte status line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetrTest,
    testing::Values(
        RetrCase{"NoDigitsMeansNoAnnouncement", "+OK message follows\r\nHi\r\n.\r\n", false, "Hi\r\n", true, 0, 96000},
        RetrCase{"SizeInBrackets", "+OK message follows (300 octets)\r\nHi\r\n.\r\n", false, "Hi\r\n", true, 300, 360},
        RetrCase{"EmptyMessage", "+OK 0 octets\r\n.\r\n", false, "", true, 0, 96000},
        RetrCase{"E9PointCrAtABlockEndIsText", BlockEndingInE9PointCr() + ".\r\n", false,
                 BlockEndingInE9PointCr().substr(21), true, 0, 96000},
        RetrCase{"LargerThanTheFirstBufferGrows", "+OK\r\n" + Big(250'000) + ".\r\n", false, Big(250'000), true, 0,
                 96000 * 3},
        RetrCase{"DropAfterTheTerminatingPointKeepsTheMessage", "+OK 300 octets\r\nHi\r\n.\r\n", true, "Hi\r\n", true,
                 300, 360},
        RetrCase{"DropMidTransferReturnsWhatArrived", "+OK 3000 octets\r\nFrom: x\r\n\r\npart", true,
                 "From: x\r\n\r\npart", false, 3000, 3600},
        RetrCase{"SilenceMidTransferEndsAtTheTimeOut", "+OK 3000 octets\r\nFrom: x\r\n", false, "From: x\r\n", false,
                 3000, 3600},
        RetrCase{"NegativeResponse", "-ERR no such message\r\n", false, std::nullopt, false, 0, 0}),
    [](const testing::TestParamInfo<RetrCase>& info) { return std::string(info.param.name); });

// The server cuts its replies where a read may end: each AwaitRead makes the client's read stop
// exactly there. Only a line holding just the point ends a message; the bytes after it are the next
// reply, read as such.
TEST(Pop3Client, MessageEndsOnlyAtALineHoldingJustThePointWhereverTheReadsAreCut) {
  // Ends in col, tab, point, tab, so the first read stops on a point that is neither at a line
  // start nor before CR LF; the message must go on through the next write.
  const std::string tabbed = "Subject: table\r\n\r\ncol\t.\t";
  // Each RETR reply is split near its end at a different place: after a lone point that turns out
  // to start ".x", between point and CR, between point and a bare LF, and in an empty message. The
  // UIDL listing is split twice inside its end. RETR 6's write also carries the DELE reply, and
  // RETR 7's negative reply carries the STAT reply, so those commands get no Send of their own.
  ScriptedServer server(Session({
      S::Expect("RETR 1"), S::Send("+OK\r\n" + tabbed), S::AwaitRead(), S::Send("col\r\nend\r\n.\r\n"),
      S::Expect("DELE 1"), S::Send("+OK deleted\r\n"),
      S::Expect("RETR 2"), S::Send("+OK\r\nline\r\n."), S::AwaitRead(), S::Send("x ..y\r\n..\r\n.\r\n"),
      S::Expect("RETR 3"), S::Send("+OK\r\nline\r\n.\r"), S::AwaitRead(), S::Send("\n"),
      S::Expect("RETR 4"), S::Send("+OK\nbare\n..\n\t.\t\n."), S::AwaitRead(), S::Send("\n"),
      S::Expect("RETR 5"), S::Send("+OK 0 octets\r\n."), S::AwaitRead(), S::Send("\r\n"),
      S::Expect("UIDL"), S::Send("+OK\r\n1 a\r\n."), S::AwaitRead(), S::Send("\r"), S::AwaitRead(), S::Send("\n"),
      // The end and the next reply in one read: the reply is kept for the next command.
      S::Expect("RETR 6"), S::Send("+OK\r\nhi\r\n.\r\n+OK deleted\r\n"),
      S::Expect("DELE 6"),
      S::Expect("RETR 7"), S::Send("-ERR gone\r\n+OK 1 99\r\n"),
      S::Expect("STAT"),
      S::Expect("QUIT"), S::Send("+OK bye\r\n"),
  }));
  auto client = Greeted(server);
  ASSERT_TRUE(client->Login());
  EXPECT_EQ(client->Retr(1), tabbed + "col\r\nend\r\n");
  EXPECT_TRUE(client->TransferComplete());
  EXPECT_TRUE(client->Dele(1));
  EXPECT_EQ(client->Retr(2), "line\r\n.x ..y\r\n.\r\n");  // a line beginning with one point is text
  // The message ends at point, CR, LF even though the LF came in a later read.
  EXPECT_EQ(client->Retr(3), "line\r\n");
  // Bare LF line ends are accepted: ".." loses one point, and the tab-framed point line is text.
  EXPECT_EQ(client->Retr(4), "bare\n.\n\t.\t\n");
  // An empty message gives an empty string, not nullopt.
  EXPECT_EQ(client->Retr(5), "");
  EXPECT_TRUE(client->TransferComplete());
  EXPECT_EQ(client->Uidl(), "1 a\r\n");
  EXPECT_EQ(client->Retr(6), "hi\r\n");
  EXPECT_TRUE(client->Dele(6));
  // The -ERR reply makes Retr return nullopt. The +OK that came with it stays buffered and answers
  // STAT with a count of 1.
  EXPECT_EQ(client->Retr(7), std::nullopt);
  EXPECT_EQ(client->Stat(), 1);
  EXPECT_TRUE(client->Quit());
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST(Pop3Client, UidlListingLongerThanItsFirstBufferGrows) {
  std::string listing;
  // Lines of the form "i uid-(i*7919)" until the listing passes 200000 bytes.
  for (int i = 1; listing.size() < 200'000; ++i) listing += std::to_string(i) + " uid-" + std::to_string(i * 7919) + "\r\n";
  ScriptedServer server({S::Send("+OK\r\n"), S::Expect("UIDL"), S::Send("+OK\r\n" + listing + ".\r\n"), S::Hang()});
  auto client = Greeted(server);
  EXPECT_EQ(client->Uidl(), listing);
  EXPECT_TRUE(client->TransferComplete());
}

TEST(Pop3Client, UidlEndsWhenTheServerDrops) {
  // The server closes after one listing line and no point line. Uidl still returns what came, but
  // TransferComplete is false.
  ScriptedServer server({S::Send("+OK\r\n"), S::Expect("UIDL"), S::Send("+OK\r\n1 a\r\n"), S::Close()});
  auto client = Greeted(server);
  EXPECT_EQ(client->Uidl(), "1 a\r\n");
  EXPECT_FALSE(client->TransferComplete());
}

TEST(Pop3Client, SilentServerEndsTheConversationAfterTwoMinutesOnItsClock) {
  ScriptedServer server({S::Hang()});
  // Reads take their deadline from this clock, so advancing it 121 seconds, just past two minutes,
  // ends the blocked read without any real waiting.
  testing_support::CountingClock clock;
  net::Pop3Options options = OptionsFor(server.Port(), 0ms);  // the protocol's own time-out
  options.clock = &clock;
  Pop3Client client("127.0.0.1", "ann", "pw", Pop3Client::PortChoice::ConfiguredFirst, options);
  ASSERT_TRUE(client.Connected());
  std::atomic<int> result{-99};
  // The read runs on its own thread because it blocks until the clock moves; -99 marks it as not
  // yet finished.
  std::thread reader([&] { result = client.GetResponse(nullptr, 0, Pop3Client::ReadMode::Line) ? 1 : 0; });
  ASSERT_TRUE(clock.WaitForReads());  // the deadline is taken
  clock.Advance(121s);
  reader.join();
  EXPECT_EQ(result.load(), 0);
  // A time-out gives status -1, the same as a negative reply.
  EXPECT_EQ(client.Status(), -1);
}

TEST(Pop3Client, PortFallbackOrder) {
  // A port with nothing listening, used wherever a refusal is wanted.
  const std::uint16_t refused = ScriptedServer::UnusedPort();
  {
    // Configured port refused: the services database's port is next.
    ScriptedServer server({S::Send("+OK\r\n"), S::Hang()});
    net::Pop3Options options = OptionsFor(server.Port());
    // Only the configured port is refused. The connection must still succeed, and ServiceEntry
    // names the service whose port was used.
    options.configuredPort = refused;
    Pop3Client client("127.0.0.1", "u", "p", Pop3Client::PortChoice::ConfiguredFirst, options);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.ServiceEntry().Name(), "pop3");
  }
  {
    // Both refused: the fixed ports follow.
    ScriptedServer server({S::Send("+OK\r\n"), S::Hang()});
    net::Pop3Options options = OptionsFor(refused);
    // The refused port comes first in the fixed list too, so only the second fixed port can
    // answer.
    options.fallbackPorts = {refused, server.Port()};
    Pop3Client client("127.0.0.1", "u", "p", Pop3Client::PortChoice::ConfiguredFirst, options);
    EXPECT_TRUE(client.Connected());
  }
  {
    // The services database knows neither "pop3" nor "pop": the fixed ports are not tried.
    ScriptedServer server({S::Send("+OK\r\n"), S::Hang()});
    net::Pop3Options options = OptionsFor(refused);
    std::vector<std::string> looked;
    // Records each service name asked for and answers Unknown, so the lookup fails for both names
    // tried.
    options.lookupService = [&](const std::string& name, const std::string&) {
      looked.push_back(name);
      return net::Service::Unknown();
    };
    options.fallbackPorts = {server.Port()};
    Pop3Client client("127.0.0.1", "u", "p", Pop3Client::PortChoice::ConfiguredFirst, options);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(looked, (std::vector<std::string>{"pop3", "pop"}));
    // No connection reached the server, so the listed fixed port was never tried.
    EXPECT_EQ(server.ConnectionsMade(), 0);
  }
}

TEST(Pop3Client, XtndXmitSendsTheTextAndTheEnd) {
  {
    // The server accepts XTND XMIT, takes the data up to its end marker, then confirms.
    ScriptedServer server({S::Send("+OK\r\n"), S::Expect("XTND XMIT"), S::Send("+OK send it\r\n"),
                           S::ReceiveData(), S::Send("+OK sent\r\n"), S::Hang()});
    auto client = Greeted(server);
    EXPECT_TRUE(client->XtndXmit("To: x@y\r\n\r\nhello", Pop3Client::XmitEnd::End));
    EXPECT_TRUE(server.Finish().empty());
    // The text had no final CRLF, so one is added before the point line that ends the data.
    EXPECT_EQ(server.Data(), "To: x@y\r\n\r\nhello\r\n.\r\n");
  }
  {
    ScriptedServer server({S::Send("+OK\r\n"), S::Expect("XTND XMIT"), S::Send("-ERR not here\r\n"), S::Hang()});
    auto client = Greeted(server);
    EXPECT_FALSE(client->XtndXmit("text", Pop3Client::XmitEnd::End));
    // A refused command gives -1; a transfer refused after the data gives -2, as in the next case.
    EXPECT_EQ(client->Status(), -1);
  }
  {
    ScriptedServer server({S::Send("+OK\r\n"), S::Expect("XTND XMIT"), S::Send("+OK\r\n"), S::ReceiveData(),
                           S::Send("-ERR refused\r\n"), S::Hang()});
    auto client = Greeted(server);
    EXPECT_FALSE(client->XtndXmit("text", Pop3Client::XmitEnd::End));
    EXPECT_EQ(client->Status(), -2);
  }
}

TEST(Pop3Client, StageErrorTexts) {
  // Codes -1 to -4 each have a text ending with the given host; any other code, here -5, gives an
  // empty string.
  EXPECT_EQ(Pop3Client::StageErrorText(-1, "pop.example"), "POP3 service unavailable: pop.example");
  EXPECT_EQ(Pop3Client::StageErrorText(-2, "h"), "POP service incorrect (Pop2?): h");
  EXPECT_EQ(Pop3Client::StageErrorText(-3, "h"), "Invalid POP3 user/password - access denied : h");
  EXPECT_EQ(Pop3Client::StageErrorText(-4, "h"), "Sending mail via POP3 not supported: h");
  EXPECT_EQ(Pop3Client::StageErrorText(-5, "h"), "");
}

}  // namespace
