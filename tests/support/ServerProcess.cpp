/*
 * Runs a server program as a child for a test and keeps its pid in m_pid, which Start sets and
 * Stop and Start reset to -1 once the child is reaped. Start polls a loopback TCP port until a
 * connect succeeds, the child exits, or patience runs out. Stop sends SIGTERM, waits up to about
 * five seconds, then sends SIGKILL. Answers and AnswersAt are one-shot connect probes, for TCP and
 * for Unix sockets.
 */
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kit/Process.h"

namespace testing_support {

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Answers(std::uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  if (s >= 0) ::close(s);
  return ok;
}

bool ServerProcess::AnswersAt(const std::string& socketPath) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // snprintf cuts a path longer than sun_path to fit and always ends it with a NUL.
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socketPath.c_str());
  const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) ::close(s);
  return ok;
}

bool ServerProcess::Start(const std::vector<std::string>& argv, std::uint16_t port,
                          std::chrono::milliseconds patience) {
  // Stopping first means a repeated Start never leaves an earlier child running and unreaped.
  Stop();
  std::vector<std::string> command;
  // With setpriv on PATH, the kernel sends the server SIGKILL when the test process dies.
  if (auto setpriv = kit::FindOnPath("setpriv")) command = {*setpriv, "--pdeathsig", "KILL", "--"};
  command.insert(command.end(), argv.begin(), argv.end());
  const auto child = kit::SpawnProgram(command, kit::ChildOutput::Discard);
  if (!child.Started()) return false;
  m_pid = child.pid;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers(port)) return true;
    int status = 0;
    // This waitpid reaps the exited child, so its pid must not be signalled or waited on again.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // it gave up
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // On timeout the child is still running; stopping it keeps the promise that a false return
  // leaves nothing behind.
  Stop();
  return false;
}

void ServerProcess::Stop() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  // 250 polls 20 ms apart give the server about five seconds to exit on SIGTERM before SIGKILL.
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
}

}  // namespace testing_support
