#pragma once
// How a filter tells the folder list view that it filed a message into a folder. The filters run on
// the retrieval thread, while the folder list belongs to the view on the window thread; so the
// filter names the folder by its directory and the view raises the new count on its own thread
// when the message arrives.
#include <string>

namespace store {
struct FolderEntry;
class FolderList;
}  // namespace store

namespace addressing {

// The folder list view's private message (the program's table of window messages gives the same
// number; the addressing code does not depend on the shell).
inline constexpr int kFolderUpdatedMessage = 8742;  // UM_FOLDERUPDATED

// The payload of the message.
struct FolderUpdate {
  std::string directory;  // the folder's directory name; empty when the folder id named no folder
  long added = 0;         // messages filed into it
};

// The view's part: raises the new count of the folder named by the update and rebuilds its line in
// memory ("folders.ndx" is saved later, on UM_FOLDERSCHANGED). Returns the folder, or null when the
// list has none of that directory (letter case ignored).
store::FolderEntry* ApplyFolderUpdate(store::FolderList& list, const FolderUpdate& update);

}  // namespace addressing
