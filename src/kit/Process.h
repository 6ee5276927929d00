#pragma once
// Starting external programs: always with an argument vector, never through a shell, so that no
// text from mail or settings can change what is run.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kit {

enum class ChildOutput { Inherit, Discard };

struct SpawnedProcess {
  pid_t pid = -1;
  int error = 0;  // errno when the program could not be started
  bool Started() const { return pid > 0; }
};

// argv[0] is the program: a path, or a name looked up on PATH.
SpawnedProcess SpawnProgram(const std::vector<std::string>& argv, ChildOutput output = ChildOutput::Inherit);

// Waits for the child and returns its exit code, or −1 when it did not exit normally.
int WaitForProcess(pid_t pid);

// Runs the program to its end; the exit code, or −1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& argv, ChildOutput output = ChildOutput::Inherit);

// The full path of an executable found on PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name);

}  // namespace kit
