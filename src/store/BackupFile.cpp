#include "store/BackupFile.h"

#include "kit/AtomicFile.h"
#include "store/StoreLayout.h"

namespace store {
namespace {

bool CopyContent(const std::string& content, const std::string& to) {
  return kit::WriteFileAtomically(to, content) == 0;
}

bool MakeDirectories(const std::string& directory) {
  for (std::size_t pos = directory.find('/'); ; pos = directory.find('/', pos + 1)) {
    std::string part = directory.substr(0, pos);
    if (!part.empty() && kit::MakePrivateDirectory(part) != 0) return false;
    if (pos == std::string::npos) return true;
  }
}

}  // namespace

int BackupFile(const std::string& path) {
  // Nothing to save: no backup, and no backup directories made for it.
  std::string content;
  if (!kit::ReadWholeFile(path, content)) return 0;
  if (CopyContent(content, path + std::string(kBackupSuffix))) return 1;
  // The saved file's path goes below "Backups$"; an absolute path is taken as relative there.
  std::string relative = path;
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  std::string target = std::string(kBackupDirectory) + "/" + relative;
  auto slash = target.rfind('/');
  if (!MakeDirectories(target.substr(0, slash))) return 0;
  return CopyContent(content, target) ? 1 : 0;
}

}  // namespace store
