/*
 * Takes a non-blocking exclusive flock on ".<module>.lock" in the working directory, which is
 * ".OSTR.lock" by default.
 */
#include "shell/SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace shell {

bool IsAlreadyRunning(const std::string& moduleName) {
  std::string path = "." + moduleName + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;  // kept open, and so locked, for life
  // errno is read before close, which may change it; only EWOULDBLOCK means that another process
  // holds the lock.
  bool held = errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool ClaimSingleInstance(std::ostream& err, const std::string& moduleName) {
  if (!IsAlreadyRunning(moduleName)) return true;
  err << "Ostrail is already running.\n";
  err.flush();
  return false;
}

}  // namespace shell
