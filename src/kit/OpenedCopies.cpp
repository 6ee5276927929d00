#include "kit/OpenedCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/Descriptor.h"

namespace kit {
namespace {

// Copy directories hold a few flat files; anything nested deeper than this was not made by us and
// is left rather than walked without bound.
constexpr int kMaxDepth = 16;

std::string Errno(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The names in an open directory, read through a duplicate so that `fd` stays usable.
std::vector<std::string> Names(int fd) {
  std::vector<std::string> names;
  int copy = ::dup(fd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

std::chrono::system_clock::time_point ChangeTime(const struct stat& st) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
}

// Removes `name` below the directory `dirFd`: a directory with all it holds, anything else
// (a link included) as the entry itself.
bool RemoveEntry(int dirFd, const std::string& name, int depth) {
  struct stat st{};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  {
    Descriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    // A viewer may have made the directory read-only; it is ours, so it can be emptied.
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(fd.Get(), S_IRWXU);
    bool emptied = true;
    for (const std::string& entry : Names(fd.Get())) emptied = RemoveEntry(fd.Get(), entry, depth + 1) && emptied;
    if (!emptied) return false;
  }
  return ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// The latest change of an entry of the parent: its own, or for a directory that of anything
// directly in it (a copy written again into an old directory keeps the directory alive).
std::chrono::system_clock::time_point LastChange(int parentFd, const std::string& name, const struct stat& st) {
  std::chrono::system_clock::time_point latest = ChangeTime(st);
  if (!S_ISDIR(st.st_mode)) return latest;
  Descriptor fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) return latest;
  for (const std::string& entry : Names(fd.Get())) {
    struct stat inner{};
    if (::fstatat(fd.Get(), entry.c_str(), &inner, AT_SYMLINK_NOFOLLOW) == 0)
      latest = std::max(latest, ChangeTime(inner));
  }
  return latest;
}

enum class Create { No, Yes };

// Opens the parent after checking that it is ours alone: a real directory (not a link to one),
// owned by us. A parent that others could enter is made private again, since only we can own it.
// Returns -1 with `error` set when refused, -2 when it is missing and not to be made.
int OpenParent(const std::string& parent, Create create, std::string& error) {
  if (create == Create::Yes && ::mkdir(parent.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    error = Errno("Cannot make " + parent, errno);
    return -1;
  }
  int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && create == Create::No) return -2;
    error = errno == ELOOP || errno == ENOTDIR ? parent + " is not a directory of ours; it is left alone."
                                               : Errno("Cannot open " + parent, errno);
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = parent + " is not a directory of ours; it is left alone.";
    return -1;
  }
  if ((st.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0) {
    error = Errno("Cannot make " + parent + " private", errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string OpenedCopies::DefaultParent() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st{};
  if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtime) + "/ostrail-open";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/ostrail-open-" + std::to_string(::geteuid());
}

std::string OpenedCopies::NewDirectory(std::string& error) const {
  Descriptor parent(OpenParent(m_parent, Create::Yes, error));
  if (parent.Get() < 0) return {};
  std::string pattern = m_parent + "/XXXXXX";
  // mkdtemp makes the directory private (0700): what mail carries is nobody else's to read.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = Errno("Cannot make a directory in " + m_parent, errno);
    return {};
  }
  return pattern;
}

int OpenedCopies::RemoveStale(std::chrono::system_clock::time_point now, std::chrono::seconds lifetime,
                              std::string& error) const {
  int fd = OpenParent(m_parent, Create::No, error);
  if (fd == -2) return 0;
  if (fd < 0) return -1;
  Descriptor parent(fd);
  int removed = 0;
  for (const std::string& name : Names(parent.Get())) {
    struct stat st{};
    if (::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (now - LastChange(parent.Get(), name, st) < lifetime) continue;
    if (RemoveEntry(parent.Get(), name, 0)) ++removed;
  }
  return removed;
}

}  // namespace kit
