/*
 * Tests TcpClient, Host and Service on loopback, with ScriptedServer playing the peer.
 * RecvLineTest is table-driven: each case sends its stream in one write, closes, and lists the
 * results of successive RecvLine calls. The other tests cover how RecvLine's read-ahead and
 * PutBack feed later Recv calls, how errors show in LastError and LastErrorLabel, and time-outs
 * measured on a CountingClock that the test advances by hand. The last tests check readiness,
 * socket options, name and address resolution, and services-database lookups.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "kit/Clock.h"
#include "net/Host.h"
#include "net/Service.h"
#include "net/TcpClient.h"
#include "support/CountingClock.h"
#include "support/ScriptedServer.h"

using namespace std::chrono_literals;
using testing_support::CountingClock;
using testing_support::ScriptedServer;

namespace {

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// The port has to be passed in network byte order, hence htons.
net::TcpClient ConnectTo(const ScriptedServer& server, std::chrono::milliseconds timeout = 5s) {
  return net::TcpClient(kLoopback, htons(server.Port()), timeout);
}

struct LineCase {
  const char* name;
  std::string stream;  // sent in one write, then the server closes
  int capacity;
  std::vector<std::pair<long, std::string>> lines;  // RecvLine results in order; 0 "" is the end
};

class RecvLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RecvLineTest, ReturnsTheLinesOfTheStream) {
  const LineCase& c = GetParam();
  ScriptedServer server({ScriptedServer::Send(c.stream), ScriptedServer::Close()});
  net::TcpClient client = ConnectTo(server);
  ASSERT_TRUE(client.Connected());
  std::vector<char> out(static_cast<std::size_t>(c.capacity));
  for (const auto& [length, text] : c.lines) {
    const long got = client.RecvLine(out.data(), c.capacity);
    EXPECT_EQ(got, length);
    // The vector starts zero-filled; the text is read up to the first NUL that RecvLine leaves in
    // it.
    EXPECT_EQ(std::string(out.data()), text);
  }
  // An empty result from Finish is required once the server has sent its stream and closed.
  EXPECT_TRUE(server.Finish().empty());
}

const std::string k513(513, 'x');
const std::string k1500(1500, 'y');

// With capacity 5, "abcdefghij\n" comes back as 4 characters at a time, one byte being kept for
// the NUL: "abcd", "efgh", then "ij" with the line feed removed, length 2. A bare line feed and
// the end of the stream both return 0, while "\r\n" returns 1 because the carriage return is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecvLineTest,
    testing::Values(
        LineCase{"CarriageReturnStaysInTheLine", "hello\r\nworld\r\n", 512, {{6, "hello\r"}, {6, "world\r"}, {0, ""}}},
        LineCase{"LongLineComesInPiecesOfCapacityLessOne", "abcdefghij\n", 5, {{4, "abcd"}, {4, "efgh"}, {2, "ij"}, {0, ""}}},
        LineCase{"EmptyLineHasLengthOneBareLineFeedZero", "\r\n\nnext\n", 512, {{1, "\r"}, {0, ""}, {4, "next"}, {0, ""}}},
        // 513 characters and the carriage return fill one receive block; its line feed starts the next.
        LineCase{"CarriageReturnEndsABlockOfExactly514", k513 + "\r\nnext\r\n", 1024, {{514, k513 + "\r"}, {5, "next\r"}, {0, ""}}},
        LineCase{"LineOverSeveralBlocksComesBackWhole", k1500 + "\r\nz\n", 2000, {{1501, k1500 + "\r"}, {1, "z"}, {0, ""}}},
        LineCase{"EndOfStreamAbandonsAPartialLine", "whole\npartial", 512, {{5, "whole"}, {0, ""}}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Tcp, RecvHandsOutWhatRecvLineReadAheadFirst) {
  ScriptedServer server({ScriptedServer::Send("+OK ready\r\nrest of block"), ScriptedServer::Hang()});
  net::TcpClient client = ConnectTo(server);
  char line[64];
  // "+OK ready\r\n" returns 10: the line feed is removed and the carriage return kept. "rest of
  // block" stays read ahead inside the client.
  ASSERT_EQ(client.RecvLine(line, sizeof line), 10);
  char raw[64];
  // With size 5, only 4 read-ahead bytes fit before the NUL.
  EXPECT_EQ(client.Recv(raw, 5), 4);  // size − 1
  EXPECT_STREQ(raw, "rest");
  // The other 9 read-ahead bytes follow; the server has sent nothing more.
  EXPECT_EQ(client.Recv(raw, sizeof raw), 9);
  EXPECT_STREQ(raw, " of block");
}

TEST(Tcp, BytesPutBackComeBeforeTheRestOfTheStream) {
  const std::string large(70'000, 'p');  // more than the read-ahead block holds
  ScriptedServer server({ScriptedServer::Send("line\r\nahead"), ScriptedServer::AwaitRead(),
                         ScriptedServer::Send(" socket\r\n"), ScriptedServer::Hang()});
  net::TcpClient client = ConnectTo(server);
  char line[64];
  // "line\r\n" returns 5, and "ahead" stays read ahead.
  ASSERT_EQ(client.RecvLine(line, sizeof line), 5);
  client.PutBack("back ");
  // The put-back "back " (5) comes first, then the read-ahead "ahead" (5), then " socket" (7) and
  // the carriage return (1), for 18.
  EXPECT_EQ(client.RecvLine(line, sizeof line), 18);
  EXPECT_STREQ(line, "back ahead socket\r");
  client.PutBack(large + "\r\n");
  std::string raw(large.size() + 8, '\0');
  // All 70,002 put-back bytes come back from one Recv call; the 8 spare bytes keep the
  // size-minus-one limit from cutting them.
  EXPECT_EQ(client.Recv(raw.data(), static_cast<int>(raw.size())), static_cast<long>(large.size() + 2));
  EXPECT_EQ(raw.substr(0, large.size() + 2), large + "\r\n");
}

TEST(Tcp, TooSmallLineCapacityIsAnErrorNotAnOverrun) {
  ScriptedServer server({ScriptedServer::Send("x\n"), ScriptedServer::Hang()});
  net::TcpClient client = ConnectTo(server);
  char one[1] = {'?'};
  // A capacity of 1 leaves room for no character, yet one[0] must still become NUL.
  EXPECT_LT(client.RecvLine(one, 1), 0);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(client.LastError(), EINVAL);
}

TEST(Tcp, SilentPeerEndsTheReceiveAtTheTimeOut) {
  ScriptedServer server({ScriptedServer::Hang()});
  // Both RecvLine and Recv must report ETIMEDOUT once 200 ms pass with nothing received.
  net::TcpClient client = ConnectTo(server, 200ms);
  char line[64];
  EXPECT_LT(client.RecvLine(line, sizeof line), 0);
  EXPECT_EQ(client.LastError(), ETIMEDOUT);
  EXPECT_LT(client.Recv(line, sizeof line), 0);
  EXPECT_EQ(client.LastError(), ETIMEDOUT);
}

TEST(Tcp, DefaultTimeOutIsTwoMinutesOnTheClientsClock) {
  ScriptedServer server({ScriptedServer::Hang()});
  CountingClock clock;
  net::TcpClient client(kLoopback, htons(server.Port()), net::Tcp::kDefaultTimeout, &clock);
  std::atomic<long> result{1};
  std::thread reader([&] {
    char line[64];
    result = client.RecvLine(line, sizeof line);
  });
  // The clock advances only when the test moves it, so the reader can time out only at the moments
  // chosen here.
  ASSERT_TRUE(clock.WaitForReads());  // the deadline is taken
  clock.Advance(119s);
  // At 119 s of virtual time the reader has read the clock again and has not returned; two more
  // seconds take it past 120 s.
  ASSERT_TRUE(clock.WaitForReads());
  EXPECT_EQ(result.load(), 1) << "gave up before two minutes";
  clock.Advance(2s);
  reader.join();
  EXPECT_LT(result.load(), 0);
  EXPECT_EQ(client.LastError(), ETIMEDOUT);
}

TEST(Tcp, SendingToAClosedPeerFailsWithoutKillingTheProgram) {
  ScriptedServer server({ScriptedServer::Close()});
  net::TcpClient client = ConnectTo(server);
  server.Finish();
  const std::string chunk(65536, 'a');
  long result = 0;
  // Up to 100 chunks of 64 KiB (about 6.5 MB) fill the socket buffers so that a send meets the
  // closed peer. A SIGPIPE nobody handled would end the test process here instead of giving a
  // negative result.
  for (int i = 0; i < 100 && result >= 0; ++i) result = client.Send(chunk.data(), chunk.size());
  EXPECT_LT(result, 0);
  EXPECT_STREQ(client.LastErrorLabel(), "Tcp::Send");
}

TEST(TcpClient, NothingListeningGivesANotConnectedClientWithTheError) {
  // With nothing listening on the port, the constructor returns a client that records ECONNREFUSED
  // and its own label.
  net::TcpClient client(kLoopback, htons(ScriptedServer::UnusedPort()));
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(client.LastError(), ECONNREFUSED);
  EXPECT_STREQ(client.LastErrorLabel(), "TcpClient::TcpClient");
}

TEST(Tcp, ReadinessAndSocketOptions) {
  ScriptedServer server({ScriptedServer::Hang()});
  net::TcpClient client = ConnectTo(server);
  // The silent server has sent nothing, so nothing is ready to read, while the send side is ready.
  EXPECT_EQ(client.ReadyRecv(), 0);
  EXPECT_EQ(client.ReadySend(), 1);
  EXPECT_EQ(client.SetOption(SO_KEEPALIVE, 1), 0);
  std::int32_t value = -5;
  EXPECT_EQ(client.GetOption(SO_KEEPALIVE, &value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(client.Shutdown(1), 0);
  client.Close();
  EXPECT_FALSE(client.Connected());
  // After Close, readiness is no longer 0, and the error is EBADF.
  EXPECT_NE(client.ReadyRecv(), 0);
  EXPECT_EQ(client.LastError(), EBADF);
}

TEST(Host, ResolvesNamesAndDottedAddresses) {
  EXPECT_EQ(net::Host("127.0.0.1").Address(), kLoopback);
  // No resolver knows this address; the text alone gives it.
  net::Host dotted("127.1.2.3");
  // 0x7f010203 is written in host order, so htonl turns it into the network order that Address
  // returns.
  EXPECT_EQ(dotted.Address(), htonl(0x7f010203));
  EXPECT_FALSE(dotted.NotFound());
  EXPECT_EQ(net::Host("localhost").Address(), kLoopback);
  EXPECT_EQ(net::Host(kLoopback).Name(), "localhost");
  EXPECT_EQ(net::Host::DottedAddress(htonl(0x0a000102)), "10.0.1.2");
  EXPECT_EQ(net::Host::DottedAddress(htonl(0x0a000102), htons(110)), "10.0.1.2:110");
  EXPECT_FALSE(net::Host::Local().NotFound());
}

TEST(Service, LooksPortsAndNamesUpInTheServicesDatabase) {
  net::Service pop3("pop3", "tcp");
  EXPECT_TRUE(pop3.Valid());
  // Port is compared in network byte order.
  EXPECT_EQ(pop3.Port(), htons(110));
  EXPECT_EQ(net::Service(htons(25), "tcp").Name(), "smtp");
  net::Service unknown("no-such-service-here", "tcp");
  EXPECT_FALSE(unknown.Valid());
  EXPECT_TRUE(unknown.NotFound());
  // An unknown service is both invalid and not found, and its port is 0.
  EXPECT_EQ(unknown.Port(), 0);
}

}  // namespace
