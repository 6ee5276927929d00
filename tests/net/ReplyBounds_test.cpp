// A server that keeps sending must not hold a client longer than a silent one: a reply ends within
// its stage's time-out from its start however the bytes trickle in, and a line without end is
// broken off once it is longer than any real one. The clocks here are virtual: a client that only
// honoured a time-out per read would wait for ever, and the test says so instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/NntpClient.h"
#include "net/Pop3Client.h"
#include "net/SmtpClient.h"
#include "support/CountingClock.h"
#include "support/LoopbackOptions.h"
#include "support/ScriptedServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using S = testing_support::ScriptedServer;
using testing_support::CountingClock;
using testing_support::ScriptedServer;
using testing_support::WaitFor;

// Where in a conversation the endless reply comes.
enum class Talk { SmtpGreeting, Pop3Greeting, Pop3RetrStatus, Pop3RetrData, Pop3Uidl, NntpGreeting };

// The script before the reply under test.
std::vector<S::Step> Before(Talk talk) {
  switch (talk) {
    case Talk::Pop3RetrStatus:
    case Talk::Pop3RetrData: return {S::Send("+OK ready\r\n"), S::Expect("RETR 1")};
    case Talk::Pop3Uidl: return {S::Send("+OK ready\r\n"), S::Expect("UIDL")};
    default: return {};
  }
}

std::chrono::milliseconds StageTimeout(Talk talk) {
  if (talk == Talk::SmtpGreeting) return net::SmtpClient::kGreetingTimeout;
  if (talk == Talk::NntpGreeting) return net::NntpClient::kTimeout;
  return net::Pop3Client::kTimeout;
}

// Runs the conversation up to and through the reply; true when the reply was taken as whole.
bool Converse(Talk talk, std::uint16_t port, kit::Clock& clock) {
  net::ClientOptions options = testing_support::OptionsForPort(port, 0ms);  // the protocol's time-outs
  options.clock = &clock;
  switch (talk) {
    case Talk::SmtpGreeting: {
      net::SmtpClient client("127.0.0.1", "client.example", options);
      return client.Status() == 0 && client.ReplyCode() == 220;
    }
    case Talk::NntpGreeting: {
      net::NntpClient client("127.0.0.1", options);
      return client.GreetingCode() == 200;
    }
    default: break;
  }
  net::Pop3Options pop3;
  static_cast<net::ClientOptions&>(pop3) = options;
  pop3.configuredPort = port;
  pop3.fallbackPorts.clear();
  net::Pop3Client client("127.0.0.1", "ann", "pw", net::Pop3Client::PortChoice::ConfiguredFirst, pop3);
  const bool greeted = client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line);
  if (talk == Talk::Pop3Greeting) return greeted;
  const auto text = talk == Talk::Pop3Uidl ? client.Uidl() : client.Retr(1);
  const bool whole = text && client.TransferComplete();
  // A reply broken off leaves the stream out of step: nothing more is said on it.
  EXPECT_TRUE(whole || !client.Connected());
  return whole;
}

struct BoundCase {
  const char* name;
  Talk talk;
  std::string first;   // the reply's first bytes
  std::string second;  // more of the same reply, that still does not end it
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

// Runs the conversation on its own thread; Ended() once it is over, Release() moves the clock so far
// that a client stuck in a wait of its own gives up (then the test has failed already).
class Conversation {
 public:
  Conversation(Talk talk, const ScriptedServer& server)
      : m_thread([this, talk, port = server.Port()] { m_outcome = Converse(talk, port, m_clock) ? 1 : 0; }) {}
  ~Conversation() {
    while (!Ended()) {
      m_clock.Advance(1h);
      std::this_thread::sleep_for(1ms);
    }
    m_thread.join();
  }
  CountingClock& Clock() { return m_clock; }
  bool Ended() const { return m_outcome >= 0; }
  bool ReplyTaken() const { return m_outcome == 1; }

 private:
  CountingClock m_clock;
  std::atomic<int> m_outcome{-1};
  std::thread m_thread;
};

class TrickledReply : public testing::TestWithParam<BoundCase> {};

TEST_P(TrickledReply, EndsOneTimeOutAfterItBeganThoughNoReadWaitedThatLong) {
  const BoundCase& c = GetParam();
  std::vector<S::Step> script = Before(c.talk);
  script.insert(script.end(), {S::Send(c.first), S::AwaitRead(), S::Hold(), S::Send(c.second), S::AwaitRead(),
                               S::Hold(), S::Hang()});
  ScriptedServer server(script);
  Conversation talk(c.talk, server);
  const auto timeout = StageTimeout(c.talk);
  ASSERT_TRUE(server.WaitUntilHeldAt(1));
  talk.Clock().Advance(timeout * 4 / 5);
  server.Resume();
  ASSERT_TRUE(server.WaitUntilHeldAt(2));
  talk.Clock().Advance(timeout * 2 / 5);  // six fifths since the reply began, two since the last read
  EXPECT_TRUE(WaitFor([&] { return talk.Ended(); })) << "the reply outlived its time-out";
  server.Resume();
  EXPECT_FALSE(talk.ReplyTaken());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrickledReply,
    testing::Values(BoundCase{"SmtpLineWithoutEnd", Talk::SmtpGreeting, "220 mail.example", " and on"},
                    BoundCase{"SmtpLinesWithoutEnd", Talk::SmtpGreeting, "220-mail.example\r\n", "220-more\r\n"},
                    BoundCase{"Pop3LineWithoutEnd", Talk::Pop3Greeting, "+OK ready", " and on"},
                    BoundCase{"Pop3EmptyLinesWithoutEnd", Talk::Pop3Greeting, "\r\n\r\n", "\r\n"},
                    BoundCase{"Pop3RetrStatusWithoutEnd", Talk::Pop3RetrStatus, "+OK 100 octets", " and on"},
                    BoundCase{"NntpLineWithoutEnd", Talk::NntpGreeting, "200 news.example", " and on"}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

class EndlessLine : public testing::TestWithParam<BoundCase> {};

TEST_P(EndlessLine, IsBrokenOffWithoutWaitingForItsEnd) {
  const BoundCase& c = GetParam();
  std::vector<S::Step> script = Before(c.talk);
  script.insert(script.end(), {S::Send(c.first + c.second), S::Hang()});
  ScriptedServer server(script);
  Conversation talk(c.talk, server);
  EXPECT_TRUE(WaitFor([&] { return talk.Ended(); })) << "still reading the line";
  EXPECT_FALSE(talk.ReplyTaken());
}

const std::string kBeyondStatusLine(net::Tcp::kMostStatusLine + 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessLine,
    testing::Values(BoundCase{"SmtpStatusLine", Talk::SmtpGreeting, "220 ", kBeyondStatusLine},
                    BoundCase{"Pop3StatusLine", Talk::Pop3Greeting, "+OK ", kBeyondStatusLine},
                    BoundCase{"Pop3RetrStatusLine", Talk::Pop3RetrStatus, "+OK ", kBeyondStatusLine},
                    BoundCase{"NntpStatusLine", Talk::NntpGreeting, "200 ", kBeyondStatusLine},
                    BoundCase{"Pop3ListingLine", Talk::Pop3Uidl, "+OK\r\n1 ", kBeyondStatusLine},
                    // A message line may be long, but not without end.
                    BoundCase{"Pop3MessageLine", Talk::Pop3RetrData, "+OK\r\nSubject: ",
                              std::string((16 << 20) + 1, 'x')}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(EndlessLine, ALongButEndedStatusLineIsStillRead) {
  ScriptedServer server({S::Send("+OK " + std::string(2000, 'x') + "\r\n"), S::Hang()});
  Conversation talk(Talk::Pop3Greeting, server);
  EXPECT_TRUE(WaitFor([&] { return talk.Ended(); }));
  EXPECT_TRUE(talk.ReplyTaken());
}

}  // namespace
