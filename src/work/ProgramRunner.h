#pragma once
// Starting the user's external programs (external editor, web browser, ftp) from a command
// line: a program name, optionally preceded by "$" (an old DOS program) and "!" (full
// screen), optionally followed after a blank by fixed arguments that come before the argument text.
#include <string>
#include <string_view>
#include <vector>

namespace work {

struct ProgramCommand {
  std::vector<std::string> argv;  // the program, its fixed arguments, then the argument text
  bool dosProgram = false;        // no meaning here; kept for the caller's information
  bool fullScreen = false;
};

// The fixed arguments (the user's own setting) are split at blanks; the argument text (often taken
// from a message) is always one argument and never reaches a shell.
ProgramCommand BuildProgramCommand(std::string_view commandLine, std::string_view arguments);

enum class RunMode { Wait, Background };
// Background: 0 when the program started, else the errno of the failed start. Wait: the program's
// exit code, or -1 when it could not be started or did not exit normally.
int RunExternalProgram(std::string_view commandLine, std::string_view arguments, RunMode mode);

}  // namespace work
