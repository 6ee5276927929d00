/*
 * Tests the hand-over between a second start and a running instance: a frame is a four-byte length
 * header followed by the text, HandoffReader consumes it in any split and reports NeedMore,
 * Complete or Invalid, and HandToRunningInstance connects to a Unix socket, sends one frame and
 * waits for the kHandoffAck byte. Listen and ReceiveFrame play the running instance's side so each
 * sender result can be provoked. MailtoArgument and PeerIsSameUser are checked on their own.
 */
#include "desktop/Handoff.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using State = HandoffReader::State;

// Encodes a text of n bytes but keeps only the first four bytes, so the reader sees a length
// header with no text after it.
std::string Header(std::uint32_t n) { return EncodeHandoff(std::string(n, 'x')).substr(0, 4); }

TEST(HandoffReader, FramesAreReadWholeAndBoundedInSize) {
  const std::string uri = "mailto:joe@example.org?subject=Hi";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    State state;
    std::string text;
  };
  const std::string frame = EncodeHandoff(uri);
  const std::vector<Case> cases = {
      {"whole frame at once", {frame}, State::Complete, uri},
      {"byte by byte, the header split too", [&] {
         std::vector<std::string> bytes;
         for (char c : frame) bytes.emplace_back(1, c);
         return bytes;
       }(), State::Complete, uri},
      {"an empty text asks only for the window", {EncodeHandoff("")}, State::Complete, ""},
      {"a partial header waits", {frame.substr(0, 3)}, State::NeedMore, ""},
      {"a partial text waits", {frame.substr(0, 10)}, State::NeedMore, ""},
      {"the largest text allowed", {EncodeHandoff(std::string(kMaxHandoffText, 'a'))}, State::Complete,
       std::string(kMaxHandoffText, 'a')},
      {"a length past the limit is refused before any text", {Header(kMaxHandoffText + 1)}, State::Invalid, ""},
      {"a huge length is refused", {std::string("\xff\xff\xff\xff", 4)}, State::Invalid, ""},
      {"bytes past the frame in one piece", {frame + "z"}, State::Invalid, ""},
      {"bytes past the frame in a later piece", {frame, "z"}, State::Invalid, ""},
  };
  // Each case gets a fresh reader; the state checked is the one returned by the last Feed, so a
  // later chunk can turn Complete into Invalid.
  for (const Case& c : cases) {
    HandoffReader reader;
    State state = State::NeedMore;
    for (const std::string& chunk : c.chunks) state = reader.Feed(chunk);
    EXPECT_EQ(state, c.state) << c.name;
    if (c.state == State::Complete) {
      EXPECT_EQ(reader.Text(), c.text) << c.name;
    }
  }
}

TEST(Handoff, TheMailtoArgumentIsPickedFromTheCommandLine) {
  // The first matching argument wins, and the scheme matches whatever its letter case.
  EXPECT_EQ(MailtoArgument({"-S", "MAILTO:joe@example.org", "mailto:ann@example.org"}), "MAILTO:joe@example.org");
  // A bare "mailto" without a colon and "mailtox" do not match, and no match gives an empty
  // string.
  EXPECT_EQ(MailtoArgument({"-S", "mailto", "mailtox", "/Ifoo.ini"}), "");
  EXPECT_EQ(MailtoArgument({"mailto:"}), "mailto:");
}

// A listener on a socket in `dir`, for the sender's side.
int Listen(const std::string& path) {
  // Bind and listen failures are only reported through EXPECT; the descriptor is returned either
  // way.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(::listen(fd, 4), 0);
  return fd;
}

// Reads until the reader leaves NeedMore or the peer closes or errors, so a truncated frame comes
// back as "<invalid>".
std::string ReceiveFrame(int conn) {
  HandoffReader reader;
  char buf[4096];
  while (reader.Current() == State::NeedMore) {
    ssize_t n = ::read(conn, buf, sizeof buf);
    if (n <= 0) break;
    reader.Feed(std::string_view(buf, std::size_t(n)));
  }
  return reader.Current() == State::Complete ? reader.Text() : "<invalid>";
}

TEST(Handoff, TheSenderWaitsForTheAcknowledgementAndNamesEachFailure) {
  testing_support::TempDir dir;
  const std::string path = dir / "sock";
  EXPECT_EQ(HandToRunningInstance(path, "mailto:a@b"), HandoffResult::NoListener);
  // A path of 200 characters cannot fit a Unix socket address on Linux and is still reported as no
  // listener.
  EXPECT_EQ(HandToRunningInstance(std::string(200, 'x'), "mailto:a@b"), HandoffResult::NoListener);
  // Failed rather than NoListener although nothing listens yet: an oversize text is refused
  // whether or not the socket exists.
  EXPECT_EQ(HandToRunningInstance(path, std::string(kMaxHandoffText + 1, 'x')), HandoffResult::Failed);

  int listener = Listen(path);
  std::string received;
  std::thread acknowledging([&] {
    int conn = ::accept(listener, nullptr, nullptr);
    received = ReceiveFrame(conn);
    char ack = kHandoffAck;
    EXPECT_EQ(::write(conn, &ack, 1), 1);
    ::close(conn);
  });
  EXPECT_EQ(HandToRunningInstance(path, "mailto:joe@example.org"), HandoffResult::Delivered);
  // Joined before `received` is read, so the thread's write cannot race the check.
  acknowledging.join();
  EXPECT_EQ(received, "mailto:joe@example.org");

  // A listener that takes the text but never answers: the sender gives up at its deadline.
  std::thread silent([&] {
    int conn = ::accept(listener, nullptr, nullptr);
    ReceiveFrame(conn);
    char c;
    while (::read(conn, &c, 1) > 0) {
    }
    ::close(conn);
  });
  // The silent thread reads until the sender closes, so it ends only after the sender gives up at
  // its 300 ms deadline.
  EXPECT_EQ(HandToRunningInstance(path, "mailto:x@y", 300), HandoffResult::Failed);
  silent.join();
  ::close(listener);

  // An instance that no longer accepts: once its queue is full the sender is refused at once rather
  // than held in connect().
  const std::string stuckPath = dir / "stuck";
  int stuck = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", stuckPath.c_str());
  ASSERT_EQ(::bind(stuck, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(stuck, 0), 0);
  // With a backlog of 0 and no accept, more attempts than the queue can hold are made, so the
  // later ones meet a full queue and must still end as Failed within 100 ms each.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(HandToRunningInstance(stuckPath, "mailto:x@y", 100), HandoffResult::Failed) << i;
  ::close(stuck);
}

TEST(Handoff, APeerOfAnotherUserIsRecognised) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends of a pair made in this process belong to the same user.
  EXPECT_TRUE(PeerIsSameUser(pair[0]));
  ::close(pair[0]), ::close(pair[1]);
  EXPECT_FALSE(PeerIsSameUser(-1));

  if (::getuid() != 0) SKIP_OR_FAIL("connecting as another user needs root");
  testing_support::TempDir dir;
  // Directory and socket are opened to everyone so the child can still connect after giving up
  // root.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "sock";
  int listener = Listen(path);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  pid_t child = ::fork();
  if (child == 0) {
    // The group is changed before the user, since after setuid the process may no longer change
    // its group; exit codes 2 and 3 tell the two setup failures apart.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
    char c;
    // Keeps the connection open until the parent closes its end, so the peer is still there while
    // it is checked.
    while (::read(fd, &c, 1) > 0) {
    }
    ::_exit(0);
  }
  int conn = ::accept(listener, nullptr, nullptr);
  EXPECT_FALSE(PeerIsSameUser(conn));
  ::close(conn);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(listener);
}

}  // namespace
}  // namespace desktop
