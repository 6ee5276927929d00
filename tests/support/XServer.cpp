#include "support/XServer.h"

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kit/Process.h"
#include "support/ServerProcess.h"

namespace testing_support {
namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

XServer::XServer() {
  const auto xvfb = kit::FindOnPath("Xvfb");
  if (!xvfb) {
    m_problem = "Xvfb is not installed";
    return;
  }
  // Numbers well above what a desktop or a developer's own Xvfb takes; a lock file or socket marks
  // a display in use, and a server that loses the race for a number exits, so the next one is tried.
  for (int number = 70; number < 170 && !m_hopeless; ++number)
    if (TryDisplay(*xvfb, number)) return;
  if (m_problem.empty()) m_problem = "no free display number for Xvfb";
}

bool XServer::TryDisplay(const std::string& program, int number) {
  const std::string name = std::to_string(number);
  const std::string socket = "/tmp/.X11-unix/X" + name;
  if (Exists("/tmp/.X" + name + "-lock") || Exists(socket)) return false;
  std::vector<std::string> command;
  if (auto setpriv = kit::FindOnPath("setpriv")) command = {*setpriv, "--pdeathsig", "KILL", "--"};
  command.insert(command.end(), {program, ":" + name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  const auto child = kit::SpawnProgram(command, kit::ChildOutput::Discard);
  if (!child.Started()) {
    m_problem = "Xvfb could not be started";
    return false;
  }
  m_pid = child.pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ServerProcess::AnswersAt(socket)) {
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      m_problem = "Xvfb exited at start on display :" + name;
      // Another server took the number first when its lock is there now; else Xvfb cannot run here.
      m_hopeless = !Exists("/tmp/.X" + name + "-lock");
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
      m_problem = "Xvfb did not answer on display :" + name;
      m_hopeless = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_display = ":" + name;
  return true;
}

XServer::~XServer() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

}  // namespace testing_support
