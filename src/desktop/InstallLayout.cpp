/*
 * Prepares the per-user data directory at start. It finds the data shipped beside the executable
 * and works out the user's directory from XDG_DATA_HOME, HOME or the password database. It then
 * copies the shipped files there and changes into it. Top-level files are copied only when the
 * user has none of that name; help pages are rewritten whenever they differ. Without shipped data,
 * the working directory stays unchanged.
 */
#include "desktop/InstallLayout.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/Directory.h"
#include "store/StoreLayout.h"

namespace desktop {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Regular files directly in `dir`, by name; false when it cannot be read.
bool ListFiles(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d))
    if (kit::IsRegularFile(dir + "/" + e->d_name)) names.emplace_back(e->d_name);
  ::closedir(d);
  return true;
}

// Each parent is made private too: these are the user's own folders under the home directory.
int MakeDirectories(const std::string& path) {
  // The search starts after the first character so a leading slash gives no empty prefix: "/a/b/c"
  // creates "/a", "/a/b", then "/a/b/c", stopping at the first error code.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (int rc = kit::MakePrivateDirectory(path.substr(0, slash))) return rc;
  return kit::MakePrivateDirectory(path);
}

bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
  std::string content;
  if (!kit::ReadWholeFile(from, content)) {
    error = "cannot read " + from;
    return false;
  }
  // Renewed at every start: a page already as shipped costs no write and no flush.
  if (std::string present; kit::ReadWholeFile(to, present) && present == content) return true;
  if (int rc = kit::WriteFileAtomically(to, content)) {
    error = "cannot write " + to + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

}  // namespace

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, std::size_t(n));
  std::size_t slash = path.rfind('/');
  // "/usr/bin/ostrail" gives "/usr/bin"; a program directly in the root gives "/" rather than an
  // empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string InstalledDataDirectory(const std::string& executableDirectory) {
  if (executableDirectory.empty()) return {};
  // The shipped data counts only when its initial template file is present; otherwise the result
  // is empty.
  std::string dir = executableDirectory + "/" + OSTR_INSTALLED_DATA_FROM_BIN;
  return kit::IsRegularFile(dir + "/" + std::string(store::kInitialTemplateFile)) ? dir : std::string();
}

std::string UserDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only absolute values are used; a relative one falls through to the next source.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/ostrail";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? std::string() : home) + "/.local/share/ostrail";
}

bool SeedDataDirectory(const std::string& shipped, const std::string& target, std::string& error) {
  if (int rc = MakeDirectories(target)) {
    error = "cannot create " + target + ": " + std::strerror(rc);
    return false;
  }
  std::vector<std::string> files;
  if (!ListFiles(shipped, files)) {
    error = "cannot read " + shipped;
    return false;
  }
  for (const std::string& name : files) {
    std::string to = target + "/" + name;
    // A file the user already has, even an edited one, is left alone.
    if (::access(to.c_str(), F_OK) == 0) continue;
    if (!CopyFile(shipped + "/" + name, to, error)) return false;
  }
  // The help folder is optional; when shipped, it is created and each page is renewed on every
  // start.
  const std::string shippedHelp = shipped + "/help";
  if (!IsDirectory(shippedHelp)) return true;
  std::vector<std::string> pages;
  if (!ListFiles(shippedHelp, pages)) {
    error = "cannot read " + shippedHelp;
    return false;
  }
  if (int rc = kit::MakePrivateDirectory(target + "/help")) {
    error = "cannot create " + target + "/help: " + std::strerror(rc);
    return false;
  }
  for (const std::string& page : pages)
    if (!CopyFile(shippedHelp + "/" + page, target + "/help/" + page, error)) return false;
  return true;
}

bool EnterUserDataDirectory(std::string& error) {
  const std::string shipped = InstalledDataDirectory(ExecutableDirectory());
  if (shipped.empty()) return true;
  const std::string target = UserDataDirectory();
  if (target.empty()) {
    error = "no home directory is known for the data directory";
    return false;
  }
  if (!SeedDataDirectory(shipped, target, error)) return false;
  // Entering the directory makes relative paths used afterwards resolve inside it.
  if (::chdir(target.c_str()) != 0) {
    error = "cannot enter " + target + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace desktop
