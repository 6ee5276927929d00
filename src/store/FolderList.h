#pragma once
// The folder master index "folders.ndx" in memory: the user's folders in the order of the list's
// "SortSpec" attribute (two little-endian 16-bit values: key, direction).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/OrderedMap.h"
#include "store/FolderEntry.h"

namespace store {

enum FolderSortKey : std::uint16_t {
  kFolderNoSort = 0,         // order of reading or adding
  kFolderDescription = 1,    // without regard to letter case
  kFolderLastModified = 2,   // last write of the folder's index
  kFolderEntryCount = 3,     // "MessageCtr" of the folder's index
};

inline constexpr std::size_t kFolderSortSpecBytes = 4;

struct FolderSortSpec {
  std::uint16_t key = kFolderDescription;
  std::uint16_t direction = 1;  // non-zero ascending, 0 descending
  bool operator==(const FolderSortSpec&) const = default;
};

std::string EncodeFolderSortSpec(const FolderSortSpec& order);
// Bytes laid over `base` as they are; a longer value's extra bytes are ignored.
FolderSortSpec DecodeFolderSortSpec(std::string_view bytes, FolderSortSpec base = {});

class FolderList {
 public:
  FolderList();
  FolderList(const FolderList&) = delete;
  FolderList& operator=(const FolderList&) = delete;

  std::string path;  // "<userDirectory>/folders.ndx"
  // The order of `entries`; after changing it call ResortFolderList, then WriteFolderSortSpec.
  FolderSortSpec sortSpec;
  bool loaded = false;
  tMap<FolderEntry> entries;
  long lastSequence = 0;
};

// The user's directory: where "folders.ndx" and the folder directories lie.
std::string FolderUserDirectory(const FolderList& list);

// The default order, the "SortSpec" attribute over it, then each line of at least 6 characters.
// A missing file gives an empty list.
std::unique_ptr<FolderList> LoadFolderList(const std::string& path);

// Replaces "folders.ndx" atomically by the entries' lines in the list's order. Returns 0, or -1 when
// it cannot be written (the list in memory keeps its changes).
int SaveFolderList(const FolderList& list);

// Adds the entry (its sequence number is set) and appends its line to the file. When the append
// fails the entry is still in the list and reaches the file with the next save.
FolderEntry* AppendFolder(FolderList& list, std::unique_ptr<FolderEntry> entry);

// Reads every folder's sort keys again and orders the entries by `sortSpec`. Returns their number.
long ResortFolderList(FolderList& list);

bool WriteFolderSortSpec(const FolderList& list);
void ReadFolderSortSpec(FolderList& list);

// A filter filed messages into the folder: raise the count in memory only.
void AddToNewCount(FolderEntry& entry, long added);
// The user opened the folder: a non-zero count is cleared and the list saved. Returns the save's
// result, or 0 when there was nothing to clear.
int ClearNewCount(FolderList& list, FolderEntry& entry);

}  // namespace store
