#include "lda/ProgramDirectory.h"

#include <climits>
#include <unistd.h>

namespace lda {
namespace {

std::string UpToLastSlash(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string ProgramDirectory(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    std::string dir = UpToLastSlash(std::string(buffer, static_cast<std::size_t>(n)));
    if (!dir.empty()) return dir;
  }
  return argv0 ? UpToLastSlash(argv0) : std::string();
}

}  // namespace lda
