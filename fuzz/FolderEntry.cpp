// Folder lines of "folders.ndx": a line read, written back from its fields and read again; the sort
// order attribute; the whole file saved and read back.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "store/FolderList.h"
#include "store/IndexLine.h"

namespace {

// What a field may hold once written: the writer turns line breaks and separators into blanks.
std::string Written(std::string_view field) {
  // Maps NUL, CR, LF and the field separator to blanks, so a parsed field can be compared with
  // what the writer produced.
  std::string out(field);
  for (char& c : out)
    if (c == '\0' || c == '\r' || c == '\n' || c == store::kFieldSeparator) c = ' ';
  return out;
}

void CheckLine(std::string_view raw, std::uint8_t added) {
  // The sequence number 7 is passed in and checked for again after the count is changed.
  auto entry = store::ParseFolderLine(raw, 7);
  const std::string description = entry->description, tabText = entry->tabText, directory = entry->directory;
  const bool inMenus = entry->inMoveCopyMenus;
  const long count = entry->newCount;
  FUZZ_CHECK(count >= 0 && count < 1'000'000'000, "count %ld", count);

  // Adding to the count rewrites lineText from the entry's fields.
  store::AddToNewCount(*entry, added);
  const std::string line = entry->lineText;
  // Four separators mean exactly five fields.
  FUZZ_CHECK(std::count(line.begin(), line.end(), store::kFieldSeparator) == 4, "not five fields: %s", line.c_str());
  FUZZ_CHECK(line.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos, "a line break in the line");
  FUZZ_CHECK(entry->description == Written(description) && entry->tabText == Written(tabText) &&
                 entry->directory == Written(directory) && entry->inMoveCopyMenus == inMenus,
             "fields changed on writing");
  // added is a single byte, 0 to 255, so the sum stays below the bound checked above plus 255.
  FUZZ_CHECK(entry->newCount == count + added && entry->sequence == 7, "count %ld + %d became %ld", count, added,
             entry->newCount);

  // A line that has already been written must be stable: parsing it and writing it again gives the
  // same text.
  auto again = store::ParseFolderLine(line, 7);
  store::UpdateFolderEntry(*again);
  FUZZ_CHECK(again->lineText == line, "writing a written line changes it");
}

void CheckFile(std::string_view content) {
  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  const std::string path = sandbox.Path("folders.ndx");
  fuzzing::Sandbox::WriteFile(path, content);
  auto first = store::LoadFolderList(path);
  std::vector<std::string> lines;
  // Line texts are collected before saving and compared with those loaded from the same path
  // afterwards.
  for (const store::FolderEntry& entry : first->entries) lines.push_back(entry.lineText);
  FUZZ_CHECK(store::SaveFolderList(*first) == 0, "saving failed");
  auto second = store::LoadFolderList(path);
  std::vector<std::string> again;
  for (const store::FolderEntry& entry : second->entries) again.push_back(entry.lineText);
  FUZZ_CHECK(lines == again, "the saved list reads back differently");
  // Folder directories named in the file never lead the list outside the user's directory.
  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared", sandbox.StrayOutsideBox().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  // The input is split into one byte for the count, a part for the sort order and the rest as the
  // file.
  const std::uint8_t added = in.Byte();
  std::string_view sortText = in.Part();
  store::FolderSortSpec order = store::DecodeFolderSortSpec(sortText);
  FUZZ_CHECK(store::DecodeFolderSortSpec(store::EncodeFolderSortSpec(order)) == order, "sort order round trip");
  std::string_view file = in.Rest();
  // Each line is checked on its own first, then the whole text as a file.
  for (std::string_view line : fuzzing::SplitLines(file)) CheckLine(line, added);
  CheckFile(file);
  return 0;
}
