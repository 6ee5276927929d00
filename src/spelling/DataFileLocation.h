#pragma once
// Where the dictionaries are looked for: the directory named by OSEDATA (or OSTDATA when OSEDATA is
// not set), the program's start-up directory, the current directory, and its parent.
#include <string>

namespace spelling {

// The first of those places holding a readable file of that name; empty when there is none.
std::string FindDataFile(const std::string& fileName, const std::string& startupDirectory);

}  // namespace spelling
