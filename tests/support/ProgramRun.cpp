/*
 * Runs a program to completion with the given arguments, environment changes and standard input,
 * and captures both of its output streams. Run writes the input into a temporary directory and
 * spawns the program with its three standard streams opened on files there. It then polls for exit
 * every 2 ms until the time limit, kills the program with SIGKILL once the limit is passed, and
 * reads the two output files back into the outcome.
 */
#include "support/ProgramRun.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/TempDir.h"

extern char** environ;

namespace testing_support {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ProgramOutcome ProgramRun::Run() const {
  // Files rather than pipes carry the streams, so a chatty program can never block on a full pipe.
  TempDir streams;
  streams.Write("stdin", m_input);
  const std::string in = streams / "stdin", out = streams / "stdout", err = streams / "stderr";

  std::vector<std::string> env;
  // Inherited entries whose name is in m_env are dropped, both the ones to replace and the ones to
  // remove. For example, Env("LANG", nullopt) only drops LANG=..., while Env("HOME", "/x") drops
  // the old entry and appends HOME=/x below.
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (!m_env.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : m_env)
    if (value) env.push_back(name + "=" + *value);

  // posix_spawn takes char* arrays; the strings behind these pointers live until Run returns.
  std::vector<char*> argv{const_cast<char*>(m_program.c_str())};
  for (const auto& a : m_args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so m_program must be a path to the executable.
  int rc = ::posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);

  ProgramOutcome outcome;
  if (rc != 0) {
    // On a spawn failure exitCode stays -1 and the reason is put in errorText.
    outcome.errorText = std::string("spawn failed: ") + std::strerror(rc);
    return outcome;
  }
  auto deadline = std::chrono::steady_clock::now() + m_limit;
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // A waitpid error returns with exitCode -1 and with no output read.
    if (done < 0) return outcome;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A program ended by a signal, including the SIGKILL above, leaves exitCode at -1.
  if (!outcome.timedOut && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.outputText = ReadWhole(out);
  outcome.errorText = ReadWhole(err);
  return outcome;
}

}  // namespace testing_support
