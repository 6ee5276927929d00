#include "store/FolderDirectory.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AtomicFile.h"
#include "kit/Directory.h"
#include "kit/ExtendedAttributes.h"
#include "kit/PathLock.h"
#include "store/FolderEntry.h"
#include "store/FolderList.h"
#include "store/IndexLine.h"
#include "store/MessageCounter.h"
#include "store/MessageFileName.h"
#include "store/SafeName.h"
#include "store/StoreLayout.h"
#include "store/TextLines.h"

namespace store {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The number after the last "F" (or "f") of a folder directory's name; 0 when it has none.
long FolderNumber(std::string_view name) {
  auto f = name.find_last_of("Ff");
  long value = 0;
  for (std::size_t i = f + 1; i < name.size() && i < f + 10 && name[i] >= '0' && name[i] <= '9'; ++i)
    value = value * 10 + (name[i] - '0');
  return value;
}

std::string FolderDirectoryName(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "F%03ld", number);
  return name;
}

// The folder's directory inside the user's directory; empty when the entry names none, or names
// something other than a directory right inside it (a damaged "folders.ndx").
std::string FolderPath(const FolderEntry& entry, const std::string& userDirectory) {
  if (!IsPlainName(entry.directory)) return {};
  return userDirectory + "/" + entry.directory;
}

}  // namespace

long CreateFolderDirectory(FolderEntry& entry, const std::string& userDirectory) {
  long listed = 0;
  long first = 0;
  for (const std::string& name : kit::ListDirectory(userDirectory)) {
    // "F*." — names that begin with F in any case and have no extension.
    if (name.empty() || (name[0] != 'F' && name[0] != 'f') || name.find('.') != std::string::npos) continue;
    if (!IsDirectory(userDirectory + "/" + name)) continue;
    ++listed;
    long number = FolderNumber(name);
    if (first == 0 && number > 0) first = number;
  }
  const long attempts = listed * 2 + 3;
  for (long k = 1; k <= attempts; ++k) {
    std::string name = FolderDirectoryName(first + k);
    std::string path = userDirectory + "/" + name;
    if (::mkdir(path.c_str(), 0700) == 0) {
      kit::SyncDirectoryOf(path);
      UpdateFolderEntry(entry, entry.description, entry.tabText, entry.inMoveCopyMenus, name);
      return first + k;
    }
  }
  return -1;
}

void DeleteFolderFiles(const FolderEntry& entry, const std::string& userDirectory) {
  const std::string folder = FolderPath(entry, userDirectory);
  if (folder.empty()) return;
  const std::string index = folder + "/" + std::string(kFolderIndex);
  kit::ExtendedAttributes::RemoveFile(index);
  kit::ExtendedAttributes::RemoveFile(index + std::string(kBackupSuffix));
  for (const std::string& name : ListMessageFiles(folder, kOutgoingFiles | kReceivedFiles))
    ::unlink((folder + "/" + name).c_str());
  // Fails while other files remain; the folder's entry goes all the same.
  if (::rmdir(folder.c_str()) == 0) kit::SyncDirectoryOf(folder);
}

int RebuildFolderIndex(const FolderEntry& entry, const std::string& userDirectory) {
  const std::string folder = FolderPath(entry, userDirectory);
  if (folder.empty()) return -1;
  const std::string index = folder + "/" + std::string(kFolderIndex);
  // A filter filing into the folder meanwhile copies its file and appends its line under this lock:
  // the new index lists the message once, or the line comes after it.
  kit::PathLock lock(index);
  std::string content, text, line;
  long written = 0;
  for (const std::string& name : ListMessageFiles(folder, kOutgoingFiles | kReceivedFiles)) {
    std::string file = folder + "/" + name;
    if (!kit::ReadWholeFile(file, text)) continue;
    BuildIndexLine(text, line, file, AssignNewName::No);
    content += line;
    content += "\r\n";
    ++written;
  }
  if (kit::WriteFileAtomically(index, content, kit::KeepAttributes::Yes) != 0) return -1;
  WriteMessageCtr(index, written);
  return 0;
}

FolderEntry* CreateFolder(FolderList& list, std::unique_ptr<FolderEntry> entry, const std::string& userDirectory) {
  if (!entry || CreateFolderDirectory(*entry, userDirectory) < 0) return nullptr;
  const std::string index = userDirectory + "/" + entry->directory + "/" + std::string(kFolderIndex);
  kit::WriteFileAtomically(index, "");
  WriteMessageCtr(index, 0);
  FolderEntry* added = AppendFolder(list, std::move(entry));
  SaveFolderList(list);
  return added;
}

}  // namespace store
