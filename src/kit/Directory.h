#pragma once
// Listing a directory.
#include <string>
#include <vector>

namespace kit {

// The names in a directory (without "." and ".."), sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

// True for a regular file (following links).
bool IsRegularFile(const std::string& path);

}  // namespace kit
