#include "store/LineAppend.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AtomicFile.h"

namespace store {

int AppendLineDurably(const std::string& path, std::string_view line) {
  struct stat before{};
  const bool existed = ::stat(path.c_str(), &before) == 0;
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return err;
  }
  const off_t size = st.st_size;
  std::string data;
  data.reserve(line.size() + 4);
  if (size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') data += "\r\n";
  }
  data += line;
  data += "\r\n";

  int err = 0;
  std::string_view rest = data;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    rest.remove_prefix(std::size_t(n));
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (err) {
    // Leave no half line behind: the next append would be glued onto it.
    if (::ftruncate(fd, size) == 0) ::fsync(fd);
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && !existed) kit::SyncDirectoryOf(path);
  return err;
}

}  // namespace store
