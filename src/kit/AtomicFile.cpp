/*
 * Carries out the whole-file writes with POSIX calls. The temporary file gets mkostemp's random
 * suffix in the target's own directory, so the rename stays on one file system and replaces the
 * target in one step. An error at any step stops the steps after it, and the temporary file is
 * removed if anything fails before the rename succeeds.
 */
#include "kit/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/ExtendedAttributes.h"

namespace kit {
namespace {

std::string DirectoryOf(const std::string& path) {
  // "notes" gives ".", "/notes" gives "/", and "a/b/notes" gives "a/b".
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // a file that takes nothing would be written forever
    data.remove_prefix(std::size_t(n));
  }
  return 0;
}

bool SyncDirectoryOf(const std::string& path) {
  int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool synced = ::fsync(dir) == 0;
  ::close(dir);
  return synced;
}

int WriteFileAtomically(const std::string& path, std::string_view content, KeepAttributes keep) {
  std::string temp = path + ".tmpXXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mkostemp creates the file 0600
  if (fd < 0) return errno;
  int err = WriteAll(fd, content);
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  // Attributes are copied only after the data is written and the file closed; whether the copy
  // succeeds does not change the result.
  if (!err && keep == KeepAttributes::Yes) ExtendedAttributes::CopyAll(path, temp);
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return err;
  }
  // The rename has already taken effect, so a failed directory flush is not reported.
  SyncDirectoryOf(path);
  return 0;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (st.st_size > 0) content.reserve(std::size_t(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buf, std::size_t(n));
  }
  ::close(fd);
  return true;
}

int MakePrivateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    // Flushes the parent directory, which holds the entry for the new directory.
    SyncDirectoryOf(path);
    return 0;
  }
  int err = errno;
  struct stat st{};
  // EEXIST counts as success only when the existing entry is a directory; a file of that name
  // returns EEXIST.
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return err;
}

}  // namespace kit
