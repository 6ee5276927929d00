#pragma once
#include <string>

namespace lda {

// The directory of the running executable, ending in "/": where the user map and the hook live.
// Taken from /proc/self/exe; without it, from `argv0` up to its last "/" (empty when it has none,
// which means the working directory).
std::string ProgramDirectory(const char* argv0);

}  // namespace lda
