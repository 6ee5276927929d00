#include "support/SessionBus.h"

#include <chrono>
#include <csignal>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

#include "kit/Process.h"

namespace testing_support {

SessionBus::SessionBus() {
  const auto daemon = kit::FindOnPath("dbus-daemon");
  if (!daemon) return;
  const std::string socket = m_dir / "bus";
  // The system's session configuration would start services on demand from its service files, so
  // a test racing its own service could wake the real one (a keyring in the real home, the desktop's
  // notification daemon). This bus starts nothing: a test brings every service it talks to.
  m_dir.Write("bus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" + socket + "</listen>\n"
              "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
  std::vector<std::string> command;
  if (auto setpriv = kit::FindOnPath("setpriv")) command = {*setpriv, "--pdeathsig", "KILL", "--"};
  command.insert(command.end(), {*daemon, "--config-file=" + m_dir / "bus.conf", "--nofork", "--nopidfile"});
  const auto child = kit::SpawnProgram(command, kit::ChildOutput::Discard);
  if (!child.Started()) return;
  m_pid = child.pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The socket file appears at bind(); only a connection shows that the daemon listens.
  while (!ServerProcess::AnswersAt(socket)) {
    int status = 0;
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(m_pid, &status, WNOHANG) == m_pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_address = "unix:path=" + socket;
}

SessionBus::~SessionBus() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

}  // namespace testing_support
