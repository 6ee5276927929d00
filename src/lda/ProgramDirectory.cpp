/*
 * Works out where the agent looks for its map and hook: the executable's directory first, then the
 * user's data directory. The helpers trim and add slashes so that each result ends in "/" or is
 * empty.
 */
#include "lda/ProgramDirectory.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace lda {
namespace {

// "/usr/bin/lda" gives "/usr/bin/"; "lda" gives "".
std::string UpToLastSlash(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "/home/u//" gives "/home/u". "/" and "///" give "", so appending "/.local/..." never yields
// "//".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path == "/" ? std::string() : path;
}

}  // namespace

std::string ProgramDirectory(const char* argv0) {
  char buffer[PATH_MAX];
  // readlink adds no NUL, and a result filling the buffer may be cut short, so that case falls
  // back to argv0.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    std::string dir = UpToLastSlash(std::string(buffer, static_cast<std::size_t>(n)));
    if (!dir.empty()) return dir;
  }
  return argv0 ? UpToLastSlash(argv0) : std::string();
}

std::string UserDataDirectory() {
  // The same rule the mail program follows when it chooses its data directory, so that a map or
  // hook put there by the user is found by both.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return WithoutTrailingSlashes(xdg) + "/ostrail/";
  std::string home;
  // A relative HOME is ignored and the password database is tried.
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return WithoutTrailingSlashes(home) + "/.local/share/ostrail/";
}

std::vector<std::string> AgentFileDirectories(const char* argv0) {
  std::vector<std::string> directories{ProgramDirectory(argv0)};
  std::string data = UserDataDirectory();
  // Only equal strings count as the same, so one directory spelled two ways is searched twice.
  if (!data.empty() && data != directories.front()) directories.push_back(data);
  return directories;
}

}  // namespace lda
