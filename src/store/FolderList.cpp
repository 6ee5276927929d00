/*
 * Keeps "folders.ndx" in memory, in the order given by the file's "SortSpec" extended attribute.
 * LoadFolderList reads that attribute first, which sets the comparator, and then adds each line as
 * an entry. Each entry's sort keys come from its own folder index. To change the order, set
 * `sortSpec`, call ResortFolderList to refresh the keys and the comparator, then
 * WriteFolderSortSpec. AppendFolder appends a single line, while SaveFolderList rewrites the whole
 * file from each entry's `lineText`.
 */
#include "store/FolderList.h"

#include <cstring>
#include <sys/stat.h>

#include "kit/AtomicFile.h"
#include "kit/ExtendedAttributes.h"
#include "store/LineAppend.h"
#include "store/MessageCounter.h"
#include "store/SafeName.h"
#include "store/SortSpec.h"
#include "store/StoreLayout.h"

namespace store {
namespace {

// The extended attribute on "folders.ndx" that holds the four bytes from EncodeFolderSortSpec.
constexpr const char* kSortSpecAttribute = "SortSpec";

// A three-way result in which direction 0 reverses the sign. For example, lastModified 5 against 7
// gives -1 ascending and 1 descending. Any key not named here, kFolderNoSort included, falls back
// to the sequence.
int CompareFolders(const FolderSortSpec& order, const FolderEntry& a, const FolderEntry& b) {
  int c = 0;
  switch (order.key) {
    case kFolderDescription:
      c = CompareIgnoringCase(a.description, b.description);
      break;
    case kFolderLastModified:
      c = a.lastModified < b.lastModified ? -1 : a.lastModified > b.lastModified;
      break;
    case kFolderEntryCount:
      c = a.messageCount < b.messageCount ? -1 : a.messageCount > b.messageCount;
      break;
    default:
      c = a.sequence < b.sequence ? -1 : a.sequence > b.sequence;
      break;
  }
  return order.direction == 0 ? -c : c;
}

// The lambda captures a copy of `order`, so a later change to `sortSpec` has no effect until a new
// comparator is installed.
tMap<FolderEntry>::Comparator OrderOf(const FolderSortSpec& order) {
  return [order](const FolderEntry& a, const FolderEntry& b) { return CompareFolders(order, a, b); };
}

// The keys are read once per ordering, not per comparison, so that they cannot change under it.
void ReadSortKeys(const std::string& userDirectory, FolderEntry& entry) {
  // The keys are zeroed first, so an entry whose directory fails IsPlainName, or whose index
  // cannot be read, sorts as empty and oldest.
  entry.messageCount = 0;
  entry.lastModified = 0;
  if (!IsPlainName(entry.directory)) return;
  std::string index = userDirectory + "/" + entry.directory + "/" + std::string(kFolderIndex);
  entry.messageCount = ReadMessageCtr(index);
  struct stat st{};
  // lastModified is in nanoseconds. If stat fails it stays 0.
  if (::stat(index.c_str(), &st) == 0)
    entry.lastModified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void ReadEntries(FolderList& list) {
  std::string data;
  // An empty path or an unreadable file leaves the list empty.
  if (list.path.empty() || !kit::ReadWholeFile(list.path, data)) return;
  const std::string userDirectory = FolderUserDirectory(list);
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t lf = data.find('\n', pos);
    if (lf == std::string::npos) lf = data.size();
    std::string line;
    // Every CR in the line is dropped, so lines ending in CR LF and in bare LF both read the same.
    for (std::size_t i = pos; i < lf; ++i)
      if (data[i] != '\r') line += data[i];
    pos = lf + 1;
    // Short lines are skipped before they get a number, so sequences count only the entries
    // actually read.
    if (line.size() < kMinimumFolderLine) continue;
    auto entry = ParseFolderLine(line, ++list.lastSequence);
    ReadSortKeys(userDirectory, *entry);
    list.entries.Add(std::move(entry));
  }
}

}  // namespace

std::string EncodeFolderSortSpec(const FolderSortSpec& order) {
  // Little-endian: key 1 with direction 1 gives the bytes 01 00 01 00.
  return {char(order.key & 0xFF), char(order.key >> 8), char(order.direction & 0xFF), char(order.direction >> 8)};
}

FolderSortSpec DecodeFolderSortSpec(std::string_view bytes, FolderSortSpec base) {
  unsigned char raw[kFolderSortSpecBytes];
  // The base is encoded first and the stored bytes are then laid over it. A two-byte value 02 00
  // over the default base gives key 2 with direction 1.
  std::string current = EncodeFolderSortSpec(base);
  std::memcpy(raw, current.data(), kFolderSortSpecBytes);
  std::memcpy(raw, bytes.data(), bytes.size() < kFolderSortSpecBytes ? bytes.size() : kFolderSortSpecBytes);
  return FolderSortSpec{std::uint16_t(raw[0] | (raw[1] << 8)), std::uint16_t(raw[2] | (raw[3] << 8))};
}

// `sortSpec` is declared before `entries`, so it is already set to description ascending when the
// comparator is built from it.
FolderList::FolderList() : entries(OrderOf(sortSpec)) {}

std::string FolderUserDirectory(const FolderList& list) {
  // "/home/u/folders.ndx" gives "/home/u", "/folders.ndx" gives "/", and a bare "folders.ndx"
  // gives ".".
  auto slash = list.path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : list.path.substr(0, slash);
}

std::unique_ptr<FolderList> LoadFolderList(const std::string& path) {
  auto list = std::make_unique<FolderList>();
  list->path = path;
  // The order is read before the entries, so each Add already places its entry by the stored
  // order.
  ReadFolderSortSpec(*list);
  ReadEntries(*list);
  list->loaded = true;
  return list;
}

int SaveFolderList(const FolderList& list) {
  if (list.path.empty()) return -1;
  std::string content;
  // Writes each entry's `lineText` in the current order. A field changed without UpdateFolderEntry
  // keeps its old text in the file.
  for (const FolderEntry& entry : list.entries) {
    content += entry.lineText;
    content += "\r\n";
  }
  return kit::WriteFileAtomically(list.path, content, kit::KeepAttributes::Yes) == 0 ? 0 : -1;
}

FolderEntry* AppendFolder(FolderList& list, std::unique_ptr<FolderEntry> entry) {
  // The sequence continues from the last one read or added, so a new entry sorts last under
  // kFolderNoSort.
  entry->sequence = ++list.lastSequence;
  ReadSortKeys(FolderUserDirectory(list), *entry);
  FolderEntry* added = list.entries.Add(std::move(entry));
  AppendLineDurably(list.path, added->lineText);
  return added;
}

long ResortFolderList(FolderList& list) {
  const std::string userDirectory = FolderUserDirectory(list);
  for (FolderEntry& entry : list.entries) ReadSortKeys(userDirectory, entry);
  list.entries.SetComparator(OrderOf(list.sortSpec));
  return long(list.entries.Count());
}

bool WriteFolderSortSpec(const FolderList& list) {
  return kit::ExtendedAttributes(list.path).Write(kSortSpecAttribute, EncodeFolderSortSpec(list.sortSpec));
}

void ReadFolderSortSpec(FolderList& list) {
  FolderSortSpec order;
  if (!list.path.empty())
    if (auto bytes = kit::ExtendedAttributes(list.path).Read(kSortSpecAttribute))
      order = DecodeFolderSortSpec(*bytes, order);
  list.sortSpec = order;
  list.entries.SetComparator(OrderOf(order));
}

void AddToNewCount(FolderEntry& entry, long added) {
  // Nothing is saved here, so the count reaches the file only with a later SaveFolderList.
  entry.newCount += added;
  UpdateFolderEntry(entry);
}

int ClearNewCount(FolderList& list, FolderEntry& entry) {
  // Returning early avoids rewriting the file when nothing changed.
  if (entry.newCount == 0) return 0;
  entry.newCount = 0;
  UpdateFolderEntry(entry);
  return SaveFolderList(list);
}

}  // namespace store
