/*
 * Deletes a message file whose index append failed, but only when the index is back at its size
 * from before the append, so an index the append grew keeps its file.
 */
#include "work/UnindexedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "kit/Trace.h"

namespace work {

off_t FileSize(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

bool RemoveUnindexedFile(const std::string& path, const std::string& indexPath, off_t indexBefore) {
  if (FileSize(indexPath) != indexBefore) {
    TraceLine("Index %s changed by a failed append: %s kept\n", indexPath.c_str(), path.c_str());
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

}  // namespace work
