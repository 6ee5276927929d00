/*
 * Plays one scripted TCP conversation on a background thread. The constructor binds a
 * kernel-chosen loopback port and starts Run, which accepts a single client, plays the steps in
 * order through Play, and afterwards keeps reading until the client leaves or the server is
 * stopped. Expect and ReceiveData consume m_input, which ReadMore fills. Recorded lines, data and
 * problems are guarded by m_lock, and Hold state by m_holdLock with its condition variable. Finish
 * waits for the script to end, stops the thread and returns the problems.
 */
#include "support/ScriptedServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
// No step waits longer than this for the client: a broken client fails the test instead of
// hanging it.
constexpr auto kStepLimit = std::chrono::seconds(20);

// Shows CR and LF as \r and \n in problem texts, so a received "QUIT\r\n" is printed as QUIT\r\n.
std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

}  // namespace

ScriptedServer::Step ScriptedServer::Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
ScriptedServer::Step ScriptedServer::Expect(std::string line) { return {Step::Kind::Expect, std::move(line)}; }
ScriptedServer::Step ScriptedServer::ReceiveData(std::string terminator) {
  return {Step::Kind::ReceiveData, std::move(terminator)};
}
ScriptedServer::Step ScriptedServer::AwaitRead() { return {Step::Kind::AwaitRead, {}}; }
ScriptedServer::Step ScriptedServer::Close() { return {Step::Kind::Close, {}}; }
ScriptedServer::Step ScriptedServer::Hang() { return {Step::Kind::Hang, {}}; }
ScriptedServer::Step ScriptedServer::Hold() { return {Step::Kind::Hold, {}}; }

// True only while a Hold step is waiting; once the server thread wakes from a Resume, m_held is
// false again.
bool ScriptedServer::WaitUntilHeld(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_holdLock);
  return m_holdChanged.wait_for(lock, limit, [this] { return m_held; });
}

// m_holds counts every Hold step reached, so nth = 2 waits for the second Hold.
bool ScriptedServer::WaitUntilHeldAt(int nth, std::chrono::milliseconds limit) {
  std::unique_lock lock(m_holdLock);
  return m_holdChanged.wait_for(lock, limit, [this, nth] { return m_held && m_holds >= nth; });
}

// Hold clears m_resumed when it is reached, so a Resume called before the script gets to a Hold is
// lost and does not skip that Hold.
void ScriptedServer::Resume() {
  std::lock_guard lock(m_holdLock);
  m_resumed = true;
  m_holdChanged.notify_all();
}

ScriptedServer::ScriptedServer(std::vector<Step> script) : m_script(std::move(script)) {
  // The port in sa is zero, so the kernel picks a free port, and getsockname reads it back into
  // m_port.
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof sa;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 ||
      ::listen(m_listener, 4) < 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&sa), &length) < 0) {
    throw std::runtime_error("ScriptedServer: cannot listen on 127.0.0.1");
  }
  m_port = ntohs(sa.sin_port);
  m_thread = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
  // m_stop is set before Resume so a held step wakes and ends, and the 20 ms poll loops notice the
  // stop; the descriptors are closed only after the join, while the thread no longer uses them.
  m_stop = true;
  Resume();
  if (m_thread.joinable()) m_thread.join();
  if (m_client >= 0) ::close(m_client);
  if (m_listener >= 0) ::close(m_listener);
}

int ScriptedServer::ConnectionsMade() const {
  std::lock_guard lock(m_acceptLock);
  // A connection still in the backlog counts here too; m_acceptLock makes a connection being
  // accepted count once, either as pending or in m_connections, never both.
  pollfd p{m_listener, POLLIN, 0};
  return m_connections + (::poll(&p, 1, 0) > 0 ? 1 : 0);
}

// Binding to port zero gets a kernel-chosen port; the socket never listens and is closed before
// the port is returned.
std::uint16_t ScriptedServer::UnusedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof sa;
  ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &length);
  ::close(s);  // bound but never listening, and now closed: connections are refused
  return ntohs(sa.sin_port);
}

void ScriptedServer::Problem(std::string text) {
  std::lock_guard lock(m_lock);
  m_problems.push_back(std::move(text));
}

void ScriptedServer::Run() {
  // The wait for a client is bounded by kStepLimit, and the 20 ms polls let a stop end it early.
  const auto deadline = Clock::now() + kStepLimit;
  while (!m_stop && m_client < 0) {
    if (Clock::now() > deadline) {
      Problem("no client connected");
      m_done = true;
      return;
    }
    pollfd p{m_listener, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      std::lock_guard lock(m_acceptLock);
      m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (m_client >= 0) ++m_connections;
    }
  }
  std::size_t i = 0;
  for (; i < m_script.size() && !m_stop; ++i) {
    if (!Play(m_script[i])) break;
  }
  // A Hang step always ends the loop by returning false, so stopping there is no problem; any
  // other step that failed, or was reached when a stop came, is reported by its 1-based number, so
  // index 2 is reported as "step 3".
  if (i < m_script.size() && m_script[i].kind != Step::Kind::Hang) {
    Problem("script stopped at step " + std::to_string(i + 1) + " (" + Visible(m_script[i].text) + ")");
  }
  // m_done is set before the trailing reads, so Finish does not wait for the client to disconnect.
  m_done = true;
  // Stay connected until the client goes or the test is finished, as a real server would.
  while (m_client >= 0 && !m_stop && ReadMore()) {
  }
}

// Returns after the first recv that brings data. Polls every 20 ms to notice m_stop, and gives up
// when no data comes within kStepLimit; poll timeouts and poll errors alike just loop.
bool ScriptedServer::ReadMore() {
  const auto deadline = Clock::now() + kStepLimit;
  while (!m_stop && Clock::now() < deadline) {
    pollfd p{m_client, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
    // An interrupted recv is retried; zero bytes means the client closed its end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    m_input.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  return false;
}

// The client's end is the descriptor whose local address equals this connection's peer address and
// whose peer port equals this connection's local port. The scan covers descriptors below the soft
// open-file limit, capped at 65536.
int ScriptedServer::ClientSocket() const {
  sockaddr_in server{}, client{};
  socklen_t length = sizeof server;
  if (::getsockname(m_client, reinterpret_cast<sockaddr*>(&server), &length) < 0) return -1;
  length = sizeof client;
  if (::getpeername(m_client, reinterpret_cast<sockaddr*>(&client), &length) < 0) return -1;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
  for (int fd = 0; fd < highest; ++fd) {
    if (fd == m_client || fd == m_listener) continue;
    sockaddr_in local{}, peer{};
    length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) < 0 || local.sin_family != AF_INET) continue;
    if (local.sin_port != client.sin_port || local.sin_addr.s_addr != client.sin_addr.s_addr) continue;
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_port == server.sin_port) {
      return fd;
    }
  }
  return -1;
}

bool ScriptedServer::AwaitClientRead() {
  const int client = ClientSocket();
  if (client < 0) {
    Problem("the client's socket is not in this process");
    return false;
  }
  // Everything sent has reached the client's socket (the send queue is empty) and the client has
  // taken it from there.
  const auto deadline = Clock::now() + kStepLimit;
  while (!m_stop && Clock::now() < deadline) {
    int unsent = 0, unread = 0;
    // SIOCOUTQ gives the bytes still queued on the server's side, and FIONREAD the bytes waiting
    // unread on the client's socket; both zero means the client has consumed everything. An ioctl
    // failure ends the wait as a problem.
    if (::ioctl(m_client, SIOCOUTQ, &unsent) < 0 || ::ioctl(client, FIONREAD, &unread) < 0) break;
    if (unsent == 0 && unread == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Problem("the client did not read what was sent");
  return false;
}

bool ScriptedServer::Play(const Step& step) {
  switch (step.kind) {
    case Step::Kind::Send: {
      std::size_t sent = 0;
      while (sent < step.text.size()) {
        // A short send is continued from where it stopped; MSG_NOSIGNAL turns a closed peer into
        // an error return instead of SIGPIPE.
        const ssize_t n = ::send(m_client, step.text.data() + sent, step.text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
      }
      return true;
    }
    case Step::Kind::Expect: {
      std::size_t end;
      // Takes the first CR LF-terminated line and leaves any later bytes in m_input for the next
      // step. A mismatch is recorded but returns true, so the script goes on; only a client that
      // stops sending ends it here.
      while ((end = m_input.find("\r\n")) == std::string::npos) {
        if (!ReadMore()) {
          Problem("expected \"" + Visible(step.text) + "\", client sent \"" + Visible(m_input) + "\" and stopped");
          return false;
        }
      }
      std::string line = m_input.substr(0, end);
      m_input.erase(0, end + 2);
      {
        std::lock_guard lock(m_lock);
        m_lines.push_back(line);
      }
      if (line != step.text) Problem("expected \"" + Visible(step.text) + "\", got \"" + Visible(line) + "\"");
      return true;
    }
    case Step::Kind::ReceiveData: {
      std::size_t end;
      // With the default terminator, input "Hi\r\n.\r\nQUIT\r\n" adds "Hi\r\n.\r\n" to m_data,
      // terminator included, and leaves "QUIT\r\n" for the next Expect.
      while ((end = m_input.find(step.text)) == std::string::npos) {
        if (!ReadMore()) {
          Problem("message data did not end");
          return false;
        }
      }
      std::lock_guard lock(m_lock);
      m_data += m_input.substr(0, end + step.text.size());
      m_input.erase(0, end + step.text.size());
      return true;
    }
    case Step::Kind::AwaitRead:
      return AwaitClientRead();
    case Step::Kind::Close:
      ::close(m_client);
      // Setting -1 stops Run's trailing reads and keeps the destructor from closing the descriptor
      // a second time.
      m_client = -1;
      return true;
    // Marks the hold and wakes WaitUntilHeld callers, then waits up to kStepLimit for Resume or a
    // stop; a stop ends the script by returning false.
    case Step::Kind::Hold: {
      std::unique_lock lock(m_holdLock);
      m_held = true;
      ++m_holds;
      m_resumed = false;
      m_holdChanged.notify_all();
      if (!m_holdChanged.wait_for(lock, kStepLimit, [this] { return m_resumed || m_stop; })) {
        // The hold lock is released before Problem takes m_lock, so the two are never held
        // together.
        lock.unlock();
        Problem("held past the step limit: the test never resumed the script");
        return false;
      }
      m_held = false;
      return !m_stop;
    }
    case Step::Kind::Hang:
      // Hang marks the script done, reads until the client leaves or a stop, then returns false,
      // which Run does not count as a problem.
      m_done = true;
      while (m_client >= 0 && !m_stop && ReadMore()) {
      }
      return false;
  }
  return false;
}

std::vector<std::string> ScriptedServer::Finish() {
  // After at most 10 seconds the server is stopped anyway; a step still waiting then fails and is
  // reported by Run before the join returns.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!m_done && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  m_stop = true;
  Resume();
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard lock(m_lock);
  // The problems are copied out under m_lock, after the thread has been joined.
  return m_problems;
}

std::vector<std::string> ScriptedServer::Lines() const {
  std::lock_guard lock(m_lock);
  return m_lines;
}

std::string ScriptedServer::Data() const {
  std::lock_guard lock(m_lock);
  return m_data;
}

}  // namespace testing_support
