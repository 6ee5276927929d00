#include "desktop/ui/InstanceServer.h"

#include <QSignalSpy>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "desktop/Handoff.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace desktop::ui {
namespace {

using testing_support::ProcessEventsUntil;
using testing_support::TempDir;

// Runs the blocking sender on its own thread while this one turns the server's event loop.
HandoffResult HandOver(const std::string& path, const std::string& text) {
  auto sent = std::async(std::launch::async, [=] { return HandToRunningInstance(path, text, 5000); });
  ProcessEventsUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  return sent.get();
}

TEST(InstanceServer, ASecondStartsRequestArrivesAsSignals) {
  testing_support::TestApp();
  TempDir dir;
  const std::string path = dir / std::string(kHandoffSocket);
  // A socket file left by an instance that crashed does not stop the next one.
  dir.Write(std::string(kHandoffSocket), "");
  InstanceServer server;
  ASSERT_TRUE(server.Listen(QString::fromStdString(path))) << server.ErrorText().toStdString();
  QSignalSpy raised(&server, &InstanceServer::raiseRequested);
  QSignalSpy mailto(&server, &InstanceServer::mailtoRequested);

  EXPECT_EQ(HandOver(path, "mailto:joe@example.org?subject=Hello%20there"), HandoffResult::Delivered);
  ASSERT_TRUE(ProcessEventsUntil([&] { return mailto.count() == 1; }));
  EXPECT_EQ(mailto.at(0).at(0).toString(), "mailto:joe@example.org?subject=Hello%20there");
  EXPECT_EQ(raised.count(), 1);

  // A start without an address only brings the window forward; so does any other text.
  EXPECT_EQ(HandOver(path, ""), HandoffResult::Delivered);
  EXPECT_EQ(HandOver(path, "/etc/passwd"), HandoffResult::Delivered);
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised.count() == 3; }));
  EXPECT_EQ(mailto.count(), 1);

  // The program's own start argument comes the same way, once the loop runs.
  server.Offer("MAILTO:ann@example.org");
  server.Offer("");
  EXPECT_EQ(mailto.count(), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return mailto.count() == 2; }));
  EXPECT_EQ(mailto.at(1).at(0).toString(), "MAILTO:ann@example.org");
}

TEST(InstanceServer, AFrameOverTheLimitIsDroppedWithoutASignal) {
  testing_support::TestApp();
  TempDir dir;
  const std::string path = dir / "s";
  InstanceServer server;
  ASSERT_TRUE(server.Listen(QString::fromStdString(path)));
  QSignalSpy raised(&server, &InstanceServer::raiseRequested);

  // Past the limit the server hangs up after the header: the sender learns nothing was taken.
  auto flood = std::async(std::launch::async, [&] {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return std::string("no connection");
    std::string frame = EncodeHandoff(std::string(kMaxHandoffText + 1, 'x'));
    ssize_t ignored = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    (void)ignored;
    char c = 0;
    std::string answer = ::read(fd, &c, 1) == 1 ? std::string(1, c) : std::string("hung up");
    ::close(fd);
    return answer;
  });
  ProcessEventsUntil([&] { return flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  EXPECT_EQ(flood.get(), "hung up");
  // And the server still serves the next one.
  EXPECT_EQ(HandOver(path, "mailto:x@y"), HandoffResult::Delivered);
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised.count() == 1; }));
}

}  // namespace
}  // namespace desktop::ui
