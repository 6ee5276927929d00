#pragma once
// Where the agent finds its user map ("mailaddr") and its hook ("ldarcvd"). Beside the program is
// where they have always been, and it still wins; but an installed agent lives in a system folder
// that is neither the right place for one user's settings nor writable by that user, so the agent
// (which runs as the mail's owner) also looks in the user's data directory, where the mail program
// itself keeps its files.
#include <string>
#include <vector>

namespace lda {

// The directory of the running executable, ending in "/". Taken from /proc/self/exe; without it,
// from `argv0` up to its last "/" (empty when it has none, which means the working directory).
std::string ProgramDirectory(const char* argv0);

// The mail program's data directory of the user the agent runs as, ending in "/":
// $XDG_DATA_HOME/ostrail when that is an absolute path, else ~/.local/share/ostrail (the home from
// $HOME, else the password database). Empty when no home is known.
std::string UserDataDirectory();

// The directories searched for the map and the hook, in order: the program's, then the user's data
// directory (when known and not the same).
std::vector<std::string> AgentFileDirectories(const char* argv0);

}  // namespace lda
