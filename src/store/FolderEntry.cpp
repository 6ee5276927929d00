/*
 * Reads and rebuilds the lines of the folder master index. ParseFolderLine splits a line at
 * kFieldSeparator into up to five fields and keeps the raw line as `lineText`. UpdateFolderEntry
 * builds a new line from the given values, turning separators, line breaks and NULs in them into
 * blanks, then parses that line back, so the fields and `lineText` always come from the same text.
 * The sort keys are not part of the line and are carried across by hand.
 */
#include "store/FolderEntry.h"

#include "store/IndexLine.h"

namespace store {
namespace {

// Text from a dialog must not add fields or lines to the file.
void AppendField(std::string& line, std::string_view text) {
  for (char c : text) line += (c == kFieldSeparator || c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
}

// Reads only the leading digits, and at most nine of them, so the value fits in a long: "12x"
// gives 12, and a field that starts with no digit gives 0.
long ReadCount(std::string_view text) {
  long value = 0;
  for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

std::unique_ptr<FolderEntry> ParseFolderLine(std::string_view line, long sequence) {
  auto entry = std::make_unique<FolderEntry>();
  entry->lineText.assign(line);
  entry->sequence = sequence;
  std::string_view fields[5];
  std::size_t pos = 0;
  // Allowing pos to equal the size lets a trailing separator give an empty last field. After the
  // last field pos is one past the end, which stops the loop: "a\x01b" fills fields 0 and 1 and
  // leaves the rest empty.
  for (int i = 0; i < 5 && pos <= line.size(); ++i) {
    std::size_t end = line.find(kFieldSeparator, pos);
    if (end == std::string_view::npos) end = line.size();
    fields[i] = line.substr(pos, end - pos);
    pos = end + 1;
  }
  entry->description.assign(fields[0]);
  entry->tabText.assign(fields[1]);
  entry->directory.assign(fields[2]);
  entry->inMoveCopyMenus = fields[3] == "Y";
  entry->newCount = ReadCount(fields[4]);
  return entry;
}

void UpdateFolderEntry(FolderEntry& entry, std::string_view description, std::string_view tabText,
                       bool inMoveCopyMenus, std::optional<std::string_view> directory) {
  std::string line;
  AppendField(line, description);
  line += kFieldSeparator;
  AppendField(line, tabText);
  line += kFieldSeparator;
  AppendField(line, directory ? *directory : std::string_view(entry.directory));
  line += kFieldSeparator;
  line += inMoveCopyMenus ? 'Y' : 'N';
  line += kFieldSeparator;
  // A negative count is written as 0.
  line += std::to_string(entry.newCount < 0 ? 0 : entry.newCount);

  // The line is parsed back rather than the fields set one by one, so `lineText` matches them
  // exactly. The parse drops messageCount and lastModified, which are copied over before the entry
  // is replaced.
  auto parsed = ParseFolderLine(line, entry.sequence);
  parsed->messageCount = entry.messageCount;
  parsed->lastModified = entry.lastModified;
  entry = std::move(*parsed);
}

void UpdateFolderEntry(FolderEntry& entry) {
  std::string description = entry.description, tabText = entry.tabText;
  UpdateFolderEntry(entry, description, tabText, entry.inMoveCopyMenus);
}

std::unique_ptr<FolderEntry> NewFolderEntry() {
  // A line of four separators gives an empty description, tab text and directory, the flag "N",
  // and an empty count that reads as 0.
  std::string line = "\x01\x01\x01N\x01";
  return ParseFolderLine(line, 0);
}

}  // namespace store
