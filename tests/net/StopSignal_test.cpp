// A raised stop signal wakes every wait of a connection at once: the program leaving never waits
// out a network time-out. The clocks are virtual, so no time-out can end these waits: an operation
// that returns has been woken by the stop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "kit/StopSignal.h"
#include "net/TcpClient.h"
#include "support/CountingClock.h"
#include "support/ScriptedServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using S = ScriptedServer;

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Runs `blocked` on a thread, raises the stop once the thread waits (it has read its clock twice),
// and returns what the operation returned; fails the test when the stop did not end it.
long StoppedWhileBlocked(CountingClock& clock, kit::StopSignal& stop, const std::function<long()>& blocked) {
  std::atomic<bool> done{false};
  long result = 0;
  std::thread worker([&] {
    result = blocked();
    done = true;
  });
  EXPECT_TRUE(clock.WaitForReads()) << "the operation never waited";
  stop.Raise();
  EXPECT_TRUE(WaitFor([&] { return done.load(); })) << "the stop did not wake the wait";
  while (!done) {  // only a client that ignores its stop gets here: let its time-out end it
    clock.Advance(1h);
    std::this_thread::sleep_for(1ms);
  }
  worker.join();
  return result;
}

// A connection to a scripted server, on a virtual clock, with its stop signal.
struct Stoppable {
  explicit Stoppable(const ScriptedServer& server)
      : client(kLoopback, htons(server.Port()), net::Tcp::kDefaultTimeout, &clock, &stop) {}
  long StoppedWhileBlocked(const std::function<long()>& blocked) {
    return ::StoppedWhileBlocked(clock, stop, blocked);
  }
  CountingClock clock;
  kit::StopSignal stop;
  net::TcpClient client;
};

TEST(StopSignal, WakesAReceiveFromASilentServer) {
  ScriptedServer server({S::Hang()});
  Stoppable c(server);
  ASSERT_TRUE(c.client.Connected());
  char line[64];
  EXPECT_LT(c.StoppedWhileBlocked([&] { return c.client.RecvLine(line, sizeof line); }), 0);
  EXPECT_EQ(c.client.LastError(), ECANCELED);
  EXPECT_TRUE(c.client.StopRequested());
}

TEST(StopSignal, WakesASendIntoAServerThatDoesNotRead) {
  ScriptedServer server({S::Hold()});
  Stoppable c(server);
  const std::string text(64 << 20, 'm');  // more than both sockets' buffers hold
  EXPECT_LT(c.StoppedWhileBlocked([&] { return c.client.Send(text.data(), text.size()); }), 0);
  EXPECT_EQ(c.client.LastError(), ECANCELED);
}

TEST(StopSignal, WakesATlsHandshakeWithASilentServer) {
  ScriptedServer server({S::Hang()});
  Stoppable c(server);
  EXPECT_EQ(c.StoppedWhileBlocked([&] { return c.client.StartTls("localhost", {}) ? 1L : 0L; }), 0);
  EXPECT_EQ(c.client.SecurityProblem().reason, "stopped");
}

TEST(StopSignal, WakesAConnectThatIsNotAnswered) {
  // A listener whose backlog is full drops further connection requests unanswered, as an address
  // behind a silent firewall does.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = kLoopback;
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int queued[2];
  for (int& fd : queued) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }

  CountingClock clock;
  kit::StopSignal stop;
  std::unique_ptr<net::TcpClient> client;
  StoppedWhileBlocked(clock, stop, [&] {
    client = std::make_unique<net::TcpClient>(kLoopback, address.sin_port, net::Tcp::kDefaultTimeout, &clock, &stop);
    return 0L;
  });
  EXPECT_FALSE(client->Connected());
  EXPECT_EQ(client->LastError(), ECANCELED);
  for (int fd : queued) ::close(fd);
  ::close(listener);
}

TEST(StopSignal, ARaisedStopWinsOverDataWaitingToBeRead) {
  // A server streaming a large message never makes the client wait; it must still stop.
  ScriptedServer server({S::Send("+OK plenty\r\n"), S::Hang()});
  kit::StopSignal stop;
  net::TcpClient client(kLoopback, htons(server.Port()), 5s, nullptr, &stop);
  ASSERT_TRUE(WaitFor([&] { return client.ReadyRecv() == 1; }));
  stop.Raise();
  char line[64];
  EXPECT_LT(client.RecvLine(line, sizeof line), 0);
  EXPECT_EQ(client.LastError(), ECANCELED);
  EXPECT_LT(client.SendString("QUIT\r\n"), 0);
}

}  // namespace
