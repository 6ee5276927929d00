#pragma once
// One folder of the folder master index "folders.ndx": a line of five fields separated by the byte
// 0x01 — description, tab text, directory ("F%03ld" inside the user's directory), "Y"/"N" for the
// move and copy submenus, and the number of messages filed into it since it was last opened.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace store {

// Lines shorter than this are skipped when "folders.ndx" is read.
inline constexpr std::size_t kMinimumFolderLine = 6;

struct FolderEntry {
  std::string lineText;  // what is written back to the file
  std::string description;
  std::string tabText;
  std::string directory;
  bool inMoveCopyMenus = false;
  long newCount = 0;
  long sequence = 0;  // 1-based order of reading or adding

  // Sort keys taken from the folder's own index, filled by the folder list before it orders.
  long messageCount = 0;
  std::int64_t lastModified = 0;
};

// Fields the line lacks stay empty (flag off, count 0).
std::unique_ptr<FolderEntry> ParseFolderLine(std::string_view line, long sequence);

// Rebuilds the entry's line from the given values, the given directory (or the entry's own) and the
// entry's new count, and reads it back. A folder list ordered by description must reposition the
// entry afterwards.
void UpdateFolderEntry(FolderEntry& entry, std::string_view description, std::string_view tabText,
                       bool inMoveCopyMenus, std::optional<std::string_view> directory = std::nullopt);
// Rebuilds the line from the entry's own fields (after `newCount` changed).
void UpdateFolderEntry(FolderEntry& entry);

// A folder not yet described: empty texts, not in the submenus, count 0.
std::unique_ptr<FolderEntry> NewFolderEntry();

}  // namespace store
