/*
 * Splits a user's command line into an argument vector and starts it directly. The caller either
 * waits for its exit code or leaves a reaper thread to collect it.
 */
#include "work/ProgramRunner.h"

#include <cerrno>
#include <thread>

#include "kit/Process.h"

namespace work {

namespace {

constexpr std::size_t kMaxProgramName = 99;

}  // namespace

ProgramCommand BuildProgramCommand(std::string_view program, std::string_view arguments) {
  ProgramCommand command;
  // The prefixes are checked only in this order: "$!ed" sets both flags, but "!$ed" keeps "$ed" as
  // the name.
  if (!program.empty() && program.front() == '$') {
    command.dosProgram = true;
    program.remove_prefix(1);
  }
  if (!program.empty() && program.front() == '!') {
    command.fullScreen = true;
    program.remove_prefix(1);
  }
  const std::size_t blank = program.find(' ');
  std::string_view name = program.substr(0, blank);
  // Example: "$edit -a  -b" with the text "x y" gives argv edit, -a, -b, "x y". Runs of blanks are
  // skipped, and the name is cut at 99 characters.
  command.argv.emplace_back(name.substr(0, kMaxProgramName));
  if (blank != std::string_view::npos) {
    std::string_view fixed = program.substr(blank + 1);
    while (!fixed.empty()) {
      const std::size_t start = fixed.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      fixed.remove_prefix(start);
      const std::size_t end = fixed.find(' ');
      command.argv.emplace_back(fixed.substr(0, end));
      fixed = end == std::string_view::npos ? std::string_view() : fixed.substr(end);
    }
  }
  if (!arguments.empty()) command.argv.emplace_back(arguments);
  return command;
}

int RunExternalProgram(std::string_view commandLine, std::string_view arguments, RunMode mode) {
  const ProgramCommand command = BuildProgramCommand(commandLine, arguments);
  // An empty program name, as from "" or "$!", is refused before anything is spawned.
  if (command.argv.front().empty()) return mode == RunMode::Wait ? -1 : EINVAL;
  const kit::SpawnedProcess process = kit::SpawnProgram(command.argv);
  if (!process.Started()) return mode == RunMode::Wait ? -1 : process.error;
  if (mode == RunMode::Background) {
    // Nobody waits for it: a reaper thread collects its exit so it does not linger as a zombie.
    std::thread([pid = process.pid] { kit::WaitForProcess(pid); }).detach();
    return 0;
  }
  return kit::WaitForProcess(process.pid);
}

}  // namespace work
