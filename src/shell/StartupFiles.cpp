/*
 * Seeds missing user files from their initial copies, lists the editor work files left in a mail
 * directory, and creates that directory.
 */
#include "shell/StartupFiles.h"

#include <strings.h>
#include <sys/stat.h>

#include "kit/AtomicFile.h"
#include "kit/Directory.h"
#include "store/StoreLayout.h"

namespace shell {
namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  // Any kind of entry, including a directory, counts as existing.
  return ::stat(path.c_str(), &st) == 0;
}

void CopyIfMissing(std::string_view original, std::string_view target) {
  std::string to(target);
  if (Exists(to)) return;
  std::string content;
  // A missing or unreadable original leaves the target absent.
  if (!kit::ReadWholeFile(std::string(original), content)) return;
  kit::WriteFileAtomically(to, content);
}

}  // namespace

void CopyInitialFiles() {
  CopyIfMissing(store::kInitialSignatureFile, store::kSignatureFile);
  CopyIfMissing(store::kInitialTemplateFile, store::kTemplateFile);
  CopyIfMissing(store::kInitialAddressBookFile, store::kAddressBookFile);
}

std::vector<std::string> FindEditorWorkFiles(const std::string& userDirectory) {
  std::vector<std::string> files;
  for (const auto& name : kit::ListDirectory(userDirectory))
    if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".b$$") == 0)
      files.push_back(userDirectory + "/" + name);
  return files;
}

bool EnsureUserDirectory(const std::string& userDirectory) {
  // Trailing slashes are dropped but one character stays, so "mail//" becomes "mail" and "/" stays
  // "/".
  std::string dir = userDirectory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return !dir.empty() && kit::MakePrivateDirectory(dir) == 0;
}

}  // namespace shell
