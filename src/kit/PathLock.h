#pragma once
// One lock per file, process-wide, for files that several threads rewrite or append to (profiles,
// index files). Whoever changes such a file holds its lock from reading the current content to
// renaming the new one into place, so that no writer works from a copy another has since replaced.
//
// Files are told apart by their absolute path with symbolic links resolved as far as the path exists,
// so "./mail.cfg" and "/home/u/mail.cfg" share one lock. The lock nests: a thread that holds it may
// take it again (a save that appends through a helper which locks on its own).
#include <mutex>
#include <string>

namespace kit {

class PathLock {
 public:
  explicit PathLock(const std::string& path);
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
};

}  // namespace kit
