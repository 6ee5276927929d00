#pragma once
// A list of messages — the inbox, the outbox or a folder — with its index file and its order.
// The list owns its entries; iteration follows the sort order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/OrderedMap.h"
#include "store/MailEntry.h"
#include "store/SortSpec.h"

namespace store {

class MailMessage;

// What a list last had in common with its index file, kept by the functions below: the file as the
// list last read or wrote it, and the entries taken out of the list since. Another thread appends
// to the file meanwhile (the retrieval thread, a filter); what lies beyond `size` in that same file
// is its, and a save keeps it.
struct IndexFileSync {
  bool known = false;  // false: the list has neither read nor written its file
  std::uint64_t device = 0, inode = 0, size = 0;  // inode 0: there was no file
  std::vector<std::string> removed;  // file names, in lower case
  // Lines of other writers that a save kept although the list does not hold them (their entries
  // had not reached the list): the next save keeps them again.
  std::vector<std::string> others;
};

class MailList {
 public:
  MailList();
  MailList(const MailList&) = delete;
  MailList& operator=(const MailList&) = delete;

  std::string path;  // the index file; its directory holds the message files
  // The order of `entries`. After changing it call ResortMailList, then WriteSortSpec.
  SortSpec sortSpec;
  bool loaded = false;
  tMap<MailEntry> entries;
  IndexFileSync synced;
};

// Reads an index: the default order, then the "SortSpec" attribute over it, then every line of at
// least 84 characters. A missing or empty path or an unreadable file gives an empty list.
std::unique_ptr<MailList> LoadMailList(const std::string& path);

// Frees all entries and reads the index again, keeping the list's order.
void ReloadMailList(MailList& list);

// Replaces the index file by the entries' lines, newest first whatever the list's order, and sets
// "MessageCtr". Lines another writer appended since the list read or wrote the file are kept (and
// counted), unless the list holds their entry or the entry was removed from it; the list in memory
// does not take them (the view learns of them from their writer). The file is replaced atomically,
// under its lock (kit::PathLock), which every append takes too. Returns 0, or -1 when it cannot be
// written (the old file and the list in memory stay as they were).
int SaveMailList(MailList& list);

// Builds the index line of a message stored at `messagePath`, appends it to the index file and
// adds the entry to the list, with "MessageCtr" set to the new count. Returns the entry, or null
// when the line could not be appended (the list is then unchanged).
MailEntry* AppendMailEntry(MailList& list, const MailMessage& message, const std::string& messagePath);

// Deletes the entry's message file and removes and frees the entry. The index file is not
// rewritten here: callers save the list afterwards, which drops its line. Returns 0, or -1 when the entry is not in the list.
int RemoveMailEntry(MailList& list, const MailEntry* entry);

// The first entry in list order whose file name equals `fileName` in any letter case.
MailEntry* FindMailEntry(const MailList& list, std::string_view fileName);

// Puts the entries in the order of `sortSpec` (equal ones keep their present order) and returns
// their number.
long ResortMailList(MailList& list);

// The "SortSpec" attribute of the index file.
bool WriteSortSpec(const MailList& list);
void ReadSortSpec(MailList& list);

// The message file of an entry: the index's directory and the entry's file name. Empty when the
// name read from the index is no plain file name.
std::string MessagePath(const std::string& indexPath, const MailEntry& entry);

// What RebuildMailList lists: bit 0 "*.out" (the outbox), bit 1 "*.rcv" (the inbox).
enum RebuildSelection : unsigned {
  kRebuildOutgoing = 1,
  kRebuildReceived = 2,
};

// Makes the index of `list.path` anew from the message files beside it, sorted by name, after
// removing the files a check killed part-way left unindexed (RemoveInterruptedArrivals). A backup
// copy is taken first; statuses of files that the list in memory still holds are kept, other files
// are new. Sets "MessageCtr"; the caller reloads the list. Holds the index's lock throughout, so no
// append falls between reading the directory and replacing the index; whoever writes a message file
// before taking that lock for its line (the retrieval thread) must be kept out by the caller. Returns
// 0, or -1 when the index could not be written (the old one then stays).
int RebuildMailList(const MailList& list, unsigned selection);

// Copies an entry's message file from beside `sourceIndexPath` into the folder directory
// `userDirectory`/`folderDirectory` and appends its line to that folder's index, both under that
// index's lock, so that a rebuild of the folder finds the copy with its line or neither. Returns 1 when
// copied; 0 when the file could not be copied (a file of that name is already there, the source is
// unreadable) and nothing changed; -1 when the folder index could not be appended to (the copy is
// then taken back).
int CopyMessageToFolder(const MailEntry& entry, const std::string& sourceIndexPath, const std::string& userDirectory,
                        const std::string& folderDirectory);

}  // namespace store
