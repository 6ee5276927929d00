/*
 * Makes a fresh temporary directory and, only for root, mounts a size-limited tmpfs on it;
 * otherwise it records a skip reason and leaves the plain directory. The destructor unmounts if
 * needed, then removes the directory.
 */
#include "support/SmallTmpfs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

SmallTmpfs::SmallTmpfs(const std::string& size) {
  std::string base = (fs::temp_directory_path() / "ostr-tmpfs-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, hence the mutable copy.
  if (!::mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  m_path = base;
  if (::geteuid() != 0) {
    m_skipReason = "mounting a small tmpfs for a full disk needs root";
    return;
  }
  std::string options = "size=" + size + ",mode=0700";
  if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    m_skipReason = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    return;
  }
  m_mounted = true;
}

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH unmounts even while files in it are still open.
  if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

}  // namespace testing_support
