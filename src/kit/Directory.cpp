/*
 * Thin wrappers over the POSIX directory and stat calls.
 */
#include "kit/Directory.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace kit {

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  // A missing or unreadable directory yields an empty list rather than an error.
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir returns names in no fixed order; sorting by std::string comparison makes the result
  // byte-ordered and repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace kit
