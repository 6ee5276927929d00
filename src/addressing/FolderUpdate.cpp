/*
 * Applies a filter's folder update on the view's side: finds the folder whose directory matches,
 * ignoring letter case, and adds the filed count to its new count.
 */
#include "addressing/FolderUpdate.h"

#include "store/AsciiCase.h"
#include "store/FolderList.h"

namespace addressing {

store::FolderEntry* ApplyFolderUpdate(store::FolderList& list, const FolderUpdate& update) {
  if (update.directory.empty()) return nullptr;
  store::FolderEntry* entry = list.entries.FindIf(
      [&update](const store::FolderEntry& e) { return store::EqualsIgnoringCase(e.directory, update.directory); });
  if (!entry) return nullptr;
  if (update.added != 0) store::AddToNewCount(*entry, update.added);
  return entry;
}

}  // namespace addressing
