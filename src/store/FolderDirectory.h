#pragma once
// The directories of user folders inside the user's directory: "F001", "F002", ... each with its
// own index "folder.ndx" and copies of message files.
#include <memory>
#include <string>
#include <string_view>

namespace store {

struct FolderEntry;
class FolderList;

inline constexpr std::string_view kCannotCreateFolderDirectory = "Cannot create a new directory for this folder!";
inline constexpr std::string_view kCreateFolderErrorTitle = "Error Creating Folder Directory";

// Creates the next free folder directory after the first numbered one found (F001 and F002 present:
// F003; only F005: F006; none: F001), trying at most twice the number of existing folder directories
// plus three numbers. On success the entry's directory is set and the number returned; else -1.
long CreateFolderDirectory(FolderEntry& entry, const std::string& userDirectory);

// Deletes the folder's index, its backup and its message files, then the directory itself; a
// directory that still holds other files stays, silently. An entry without a directory is left alone.
void DeleteFolderFiles(const FolderEntry& entry, const std::string& userDirectory);

// Makes the folder's index anew from its message files, all of them new (no backup is taken), and
// sets its "MessageCtr", holding the index's lock (as CopyMessageToFolder does). Returns 0, or -1
// when the index could not be written.
int RebuildFolderIndex(const FolderEntry& entry, const std::string& userDirectory);

// The part of creating a folder that follows the folder dialog: a directory for the described
// entry, an empty "folder.ndx" in it, the entry appended to the list and the list saved. Returns the
// entry in the list, or null when no directory could be made (the caller shows
// kCannotCreateFolderDirectory; the entry is discarded).
FolderEntry* CreateFolder(FolderList& list, std::unique_ptr<FolderEntry> entry, const std::string& userDirectory);

}  // namespace store
