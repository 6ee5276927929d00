/*
 * Starts a gnome-keyring-daemon for tests and keeps it running for the life of the process. Shared
 * builds the object on first call and keeps it only if Start succeeds, so every caller gets the
 * same object or null. Start prepares the temporary home, points this process's session bus
 * variable at the private bus, spawns the daemon with the password file on its standard input,
 * then polls the keyring client until a store succeeds. The destructor stops the daemon with
 * SIGTERM and reaps it.
 */
#include "support/KeyringService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "desktop/Keyring.h"
#include "kit/Process.h"

extern char** environ;

namespace testing_support {

KeyringService* KeyringService::Shared() {
  // The lambda runs once, under the thread-safe initialization of a function-local static; a
  // failed start stays null for the rest of the process and is never retried.
  static KeyringService* service = [] {
    auto* made = new KeyringService;
    if (made->Start()) return made;
    delete made;
    return static_cast<KeyringService*>(nullptr);
  }();
  return service;
}

bool KeyringService::Start() {
  const auto daemon = kit::FindOnPath("gnome-keyring-daemon");
  if (!daemon || !m_bus.Running()) return false;
  m_home.Write("password", "keyring test password");
  // Writing a placeholder file creates the run directory, which the chmod below narrows to
  // owner-only access.
  m_home.Write("run/.keep", "");
  ::chmod((m_home / "run").c_str(), 0700);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().c_str(), 1);

  std::vector<std::string> env;
  // The daemon gets this process's environment, which by now holds the private bus address, with
  // the three home variables appended after it.
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& set : {"HOME=" + m_home.Path(), "XDG_DATA_HOME=" + m_home / "data",
                                 "XDG_RUNTIME_DIR=" + m_home / "run"})
    env.push_back(set);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args;
  // With setpriv on the path the daemon runs under it and gets SIGKILL when its parent dies;
  // either way argv[0] is the path handed to posix_spawn.
  if (auto setpriv = kit::FindOnPath("setpriv")) args = {*setpriv, "--pdeathsig", "KILL", "--"};
  args.insert(args.end(), {*daemon, "--foreground", "--unlock", "--components=secrets"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string password = m_home / "password";
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, password.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string log = m_home / "daemon.log";
  // Standard error goes to daemon.log so the failure message below can print it.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0600);
  const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // -1 keeps the destructor from signalling anything.
    m_pid = -1;
    return false;
  }
  // The service answers before its login keyring is made and unlocked: ready once an item can be
  // stored.
  desktop::SecretServiceKeyring keyring;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (keyring.Store("/readiness", "probe", "-") != desktop::KeyringResult::Done) {
    // Gives up after 30 seconds, or at once when WNOHANG waitpid returns the pid, meaning the
    // daemon has exited.
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      std::fprintf(stderr, "gnome-keyring-daemon did not come up: %s\n", m_home.Read("daemon.log").c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Start succeeds only if the probe item can also be removed again.
  return keyring.Remove("/readiness", "probe") == desktop::KeyringResult::Done;
}

KeyringService::~KeyringService() {
  // m_pid is -1 when the spawn never happened or failed.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

}  // namespace testing_support
