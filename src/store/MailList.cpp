#include "store/MailList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/ExtendedAttributes.h"
#include "kit/PathLock.h"
#include "kit/Trace.h"
#include "store/AsciiCase.h"
#include "store/BackupFile.h"
#include "store/IndexLine.h"
#include "store/LineAppend.h"
#include "store/MailMessage.h"
#include "store/MessageCounter.h"
#include "store/MessageFileName.h"
#include "store/PendingArrivals.h"
#include "store/SafeName.h"
#include "store/StoreLayout.h"
#include "store/TextLines.h"

namespace store {
namespace {

constexpr const char* kSortSpecAttribute = "SortSpec";

tMap<MailEntry>::Comparator OrderOf(const SortSpec& order) {
  return [order](const MailEntry& a, const MailEntry& b) { return CompareMailEntries(order, a, b); };
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}


// An index is cut at LF; CR characters are dropped wherever they stand, as the line reader does.
// Lines too short to be index lines are passed over.
template <typename Visit>
void ForEachIndexLine(std::string_view data, Visit visit) {
  std::string withoutCr;
  const char* p = data.data();
  const char* end = p + data.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* lineEnd = lf ? lf : end;
    std::string_view line(p, std::size_t(lineEnd - p));
    if (line.find('\r') != std::string_view::npos) {
      withoutCr.clear();
      for (char c : line)
        if (c != '\r') withoutCr += c;
      line = withoutCr;
    }
    if (line.size() >= kMinimumIndexLine) visit(line);
    p = lf ? lf + 1 : end;
  }
}

// The list and its file agree now, at `size` bytes, but for `others` (lines of other writers the
// file holds and the list does not); called under the file's lock.
void MarkSynchronised(MailList& list, std::uint64_t size, std::vector<std::string> others = {}) {
  struct stat st{};
  const bool exists = ::stat(list.path.c_str(), &st) == 0;
  list.synced.known = true;
  list.synced.device = exists ? std::uint64_t(st.st_dev) : 0;
  list.synced.inode = exists ? std::uint64_t(st.st_ino) : 0;
  list.synced.size = exists ? size : 0;
  list.synced.removed.clear();
  list.synced.others = std::move(others);
}

// The index is read whole, under its lock so that no append is half in it.
void ReadEntries(MailList& list) {
  if (list.path.empty()) return;
  kit::PathLock lock(list.path);
  std::string data;
  const bool read = kit::ReadWholeFile(list.path, data);
  MarkSynchronised(list, data.size());
  if (!read) return;
  long accepted = 0;
  ForEachIndexLine(data, [&](std::string_view line) { list.entries.Add(ParseIndexLine(line, ++accepted)); });
}

// Entries of the lines other writers added to the index that the list neither holds nor gave up:
// those a save kept before, and those appended since the list last read or wrote the file (every
// line of it when the file was replaced or cut short meanwhile). Called under the file's lock.
std::vector<std::unique_ptr<MailEntry>> OthersLines(const MailList& list) {
  std::vector<std::unique_ptr<MailEntry>> others;
  const IndexFileSync& synced = list.synced;
  struct stat st{};
  if (!synced.known) return others;
  std::string data;
  std::uint64_t from = 0;
  if (::stat(list.path.c_str(), &st) == 0) {
    const bool sameFile = std::uint64_t(st.st_dev) == synced.device && std::uint64_t(st.st_ino) == synced.inode &&
                          std::uint64_t(st.st_size) >= synced.size;
    from = sameFile ? synced.size : 0;
    if (from < std::uint64_t(st.st_size) && !kit::ReadWholeFile(list.path, data)) data.clear();
  }
  if (synced.others.empty() && from >= data.size()) return others;
  std::unordered_set<std::string> taken(synced.removed.begin(), synced.removed.end());
  for (const MailEntry& entry : list.entries) taken.insert(AsciiLowerCase(entry.fileName()));
  const auto keep = [&](std::string_view line) {
    auto entry = ParseIndexLine(line, 0);
    if (taken.insert(AsciiLowerCase(entry->fileName())).second) others.push_back(std::move(entry));
  };
  for (const std::string& line : synced.others) keep(line);
  if (from < data.size()) ForEachIndexLine(std::string_view(data).substr(from), keep);
  return others;
}

// Copies a file to a name that must not exist yet, durably. False, with nothing left behind, when
// the target exists or anything fails.
bool CopyWithoutReplacing(const std::string& from, const std::string& to) {
  std::string content;
  if (!kit::ReadWholeFile(from, content)) return false;
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  std::string_view rest = content;
  while (ok && !rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else rest.remove_prefix(std::size_t(n));
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(to.c_str());
    return false;
  }
  kit::SyncDirectoryOf(to);
  return true;
}

}  // namespace

MailList::MailList() : entries(OrderOf(sortSpec)) {}

std::unique_ptr<MailList> LoadMailList(const std::string& path) {
  auto list = std::make_unique<MailList>();
  list->path = path;
  ReadSortSpec(*list);
  ReadEntries(*list);
  list->loaded = true;
  return list;
}

void ReloadMailList(MailList& list) {
  list.entries.Clear();
  list.entries.SetComparator(OrderOf(list.sortSpec));
  ReadEntries(list);
  list.loaded = true;
}

int SaveMailList(MailList& list) {
  if (list.path.empty()) return -1;
  kit::PathLock lock(list.path);
  const std::vector<std::unique_ptr<MailEntry>> others = OthersLines(list);
  std::vector<const MailEntry*> order;
  order.reserve(list.entries.Count() + others.size());
  std::size_t bytes = 0;
  for (const MailEntry& entry : list.entries) order.push_back(&entry);
  for (const auto& entry : others) order.push_back(entry.get());
  for (const MailEntry* entry : order) bytes += entry->lineText().size() + 2;
  // Natural order, newest first: the file reads back in the default order without sorting work.
  std::stable_sort(order.begin(), order.end(),
                   [](const MailEntry* a, const MailEntry* b) { return CompareNatural(*a, *b) > 0; });
  std::string content;
  content.reserve(bytes);
  for (const MailEntry* entry : order) {
    content += entry->lineText();
    content += "\r\n";
  }
  if (kit::WriteFileAtomically(list.path, content, kit::KeepAttributes::Yes) != 0) return -1;
  std::vector<std::string> kept;
  for (const auto& entry : others) kept.push_back(entry->lineText());
  MarkSynchronised(list, content.size(), std::move(kept));
  WriteMessageCtr(list.path, long(order.size()));
  return 0;
}

MailEntry* AppendMailEntry(MailList& list, const MailMessage& message, const std::string& messagePath) {
  std::string text;
  text.reserve(message.header.size() + 1 + message.body.size());
  text += message.header;
  text += '\n';
  text += message.body;
  std::string line;
  std::string path = messagePath;
  BuildIndexLine(text, line, path, AssignNewName::No);
  // The file first: an entry that is only in memory would vanish with the next load.
  if (AppendLineDurably(list.path, line) != 0) return nullptr;
  long count = long(list.entries.Count()) + 1;
  MailEntry* entry = list.entries.Add(ParseIndexLine(line, count));
  WriteMessageCtr(list.path, count);
  return entry;
}

int RemoveMailEntry(MailList& list, const MailEntry* entry) {
  if (!list.entries.Contains(entry)) return -1;
  if (list.synced.known) list.synced.removed.push_back(AsciiLowerCase(entry->fileName()));
  std::string file = MessagePath(list.path, *entry);
  if (!file.empty()) kit::ExtendedAttributes::RemoveFile(file);
  list.entries.Remove(entry);
  return 0;
}

MailEntry* FindMailEntry(const MailList& list, std::string_view fileName) {
  return list.entries.FindIf([&](const MailEntry& e) { return EqualsIgnoringCase(e.fileName(), fileName); });
}

long ResortMailList(MailList& list) {
  const SortSpec order = list.sortSpec;
  list.entries.SetComparator(OrderOf(order), [order](const MailEntry& e) { return SortPrefix(order, e); });
  return long(list.entries.Count());
}

bool WriteSortSpec(const MailList& list) {
  return kit::ExtendedAttributes(list.path).Write(kSortSpecAttribute, EncodeSortSpec(list.sortSpec));
}

void ReadSortSpec(MailList& list) {
  SortSpec order;
  if (!list.path.empty())
    if (auto bytes = kit::ExtendedAttributes(list.path).Read(kSortSpecAttribute)) order = DecodeSortSpec(*bytes, order);
  list.sortSpec = order;
  list.entries.SetComparator(OrderOf(order));
}

std::string MessagePath(const std::string& indexPath, const MailEntry& entry) {
  if (!IsPlainName(entry.fileName())) return {};
  return ReplaceFileName(indexPath, entry.fileName());
}

int RebuildMailList(const MailList& list, unsigned selection) {
  if (list.path.empty()) return -1;
  kit::PathLock lock(list.path);
  // Files a killed check named but never indexed would be listed beside the copy fetched again.
  RemoveInterruptedArrivals(list.path);
  // Marks the user has set are kept: the first entry of a name wins, as a search would find it.
  std::unordered_map<std::string, char> statuses;
  statuses.reserve(list.entries.Count());
  for (const MailEntry& entry : list.entries) statuses.emplace(AsciiLowerCase(entry.fileName()), entry.status());

  BackupFile(list.path);
  const std::string directory = DirectoryOf(list.path);
  std::string content;
  long written = 0;
  std::string text, line;
  for (const std::string& name : ListMessageFiles(directory, selection, FileNameOf(list.path))) {
    std::string file = directory + "/" + name;
    if (!kit::ReadWholeFile(file, text)) continue;
    BuildIndexLine(text, line, file, AssignNewName::No);
    auto known = statuses.find(AsciiLowerCase(name));
    if (known != statuses.end()) line[kStatusColumn] = known->second;
    TraceLine("%s", name.c_str());
    content += line;
    content += "\r\n";
    ++written;
  }
  // Written whole and renamed into place: a crash leaves the old index or the new one.
  if (kit::WriteFileAtomically(list.path, content, kit::KeepAttributes::Yes) != 0) return -1;
  WriteMessageCtr(list.path, written);
  return 0;
}

int CopyMessageToFolder(const MailEntry& entry, const std::string& sourceIndexPath, const std::string& userDirectory,
                        const std::string& folderDirectory) {
  const std::string& name = entry.fileName();
  if (!IsPlainName(name) || !IsPlainName(folderDirectory)) return 0;
  const std::string folder = userDirectory + "/" + folderDirectory;
  const std::string target = folder + "/" + name;
  const std::string folderIndex = folder + "/" + std::string(kFolderIndex);
  kit::PathLock lock(folderIndex);
  if (!CopyWithoutReplacing(ReplaceFileName(sourceIndexPath, name), target)) return 0;

  std::string line = entry.lineText();
  WriteFileNameColumns(line, name);
  if (AppendLineDurably(folderIndex, line) != 0) {
    // Without its line the copy would be a stray file, and a second try would find it in the way.
    kit::ExtendedAttributes::RemoveFile(target);
    return -1;
  }
  AddToMessageCtr(folderIndex, 1);
  return 1;
}

}  // namespace store
