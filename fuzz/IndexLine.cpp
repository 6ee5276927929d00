// Index lines: the line built from a received message, a line read from an index file, and a whole
// index file saved and read back.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "store/TextLines.h"

namespace {

// These characters would end or cut a line of the index file.
bool BreaksLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

void CheckBuiltLine(std::string_view text, std::string_view fileName) {
  std::string line;
  // The line is built with a path under mail/, while only the name part is compared later.
  std::string path = "mail/" + std::string(fileName);
  FUZZ_CHECK(store::BuildIndexLine(text, line, path) == 0, "building failed");
  // Whatever the message holds, its index line stays one line of four fields that a fixed buffer
  // can read.
  FUZZ_CHECK(line.size() >= store::kMinimumIndexLine && line.size() < store::kIndexLineCapacity,
             "line of %zu characters", line.size());
  FUZZ_CHECK(std::none_of(line.begin(), line.end(), BreaksLine), "line break in the index line");
  // Separators are counted only after the fixed columns: three of them divide the variable part
  // into exactly four fields.
  FUZZ_CHECK(std::count(line.begin() + store::kFixedPartLength, line.end(), store::kFieldSeparator) == 3,
             "the variable part does not hold four fields");
  FUZZ_CHECK(std::count(line.begin(), line.begin() + store::kFixedPartLength, store::kFieldSeparator) == 0,
             "a separator in the fixed columns");
  FUZZ_CHECK(line.find('`') == std::string::npos, "the list's escape character in the line");

  // The built line is read back as an entry, the same way a line from an index file is read.
  store::MailEntry entry(line, 1);
  // Longer names are not made by this program; they are written over the fixed columns whole.
  std::string_view name = fileName.substr(fileName.rfind('/') == std::string_view::npos ? 0 : fileName.rfind('/') + 1);
  if (name.size() > 11) return;
  // Lines are counted from the message text and compared with the count the entry read back.
  long lines = store::CountTextLines(text);
  if (lines < 10'000'000'000L) FUZZ_CHECK(entry.lineCount() == lines, "%ld lines read back as %ld", lines, entry.lineCount());
  FUZZ_CHECK(entry.status() == store::kStatusNew, "a new message is not new");
  // A name of the 8.3 form comes back as it was.
  auto dot = fileName.find('.');
  // A plain name has one dot, 1 to 8 characters before it and 1 to 3 after, and only printable
  // ASCII other than space, '/', '`' and the field separator. So "MSG1.TXT" qualifies and "a.b.c"
  // does not.
  bool plain = fileName.size() <= 12 && dot != std::string_view::npos && dot >= 1 && dot <= 8 &&
               fileName.size() - dot - 1 <= 3 && fileName.size() - dot - 1 >= 1 &&
               fileName.find('.', dot + 1) == std::string_view::npos &&
               std::all_of(fileName.begin(), fileName.end(), [](char c) {
                 return c > ' ' && c != '/' && c != '`' && c != store::kFieldSeparator &&
                        static_cast<unsigned char>(c) < 0x7F;
               });
  if (plain) FUZZ_CHECK(entry.fileName() == fileName, "name %s read back as %s", std::string(fileName).c_str(),
                        entry.fileName().c_str());
}

void CheckReadLine(std::string_view raw) {
  // Any raw line, short or binary, is read as an entry, and its file name must still fit 12
  // characters.
  store::MailEntry entry(std::string(raw), 1);
  std::string from(entry.from()), subject(entry.subject()), to(entry.to()), name = entry.fileName();
  FUZZ_CHECK(name.size() <= 12, "file name of %zu characters", name.size());
  // A status change touches column 77 only.
  store::MarkReplied(entry);
  const std::string& changed = entry.lineText();
  FUZZ_CHECK(entry.status() == store::kStatusReplied, "status not set");
  // Columns past the end of a short raw line must have become blanks, so the changed line reads as
  // the raw one padded with spaces.
  for (std::size_t i = 0; i < changed.size(); ++i)
    if (i != store::kStatusColumn)
      FUZZ_CHECK(i < raw.size() ? changed[i] == raw[i] : changed[i] == ' ', "column %zu changed", i);
  // Reading the changed line again must give the same fields, so the status write cannot shift any
  // field.
  store::MailEntry again(changed, 1);
  FUZZ_CHECK(again.from() == from && again.subject() == subject && again.to() == to && again.fileName() == name,
             "fields moved with the status");
}

// Sorting makes the comparison ignore the order in which entries are saved.
std::vector<std::string> SortedLines(const store::MailList& list) {
  std::vector<std::string> lines;
  for (const store::MailEntry& entry : list.entries) lines.push_back(entry.lineText());
  std::sort(lines.begin(), lines.end());
  return lines;
}

void CheckIndexFile(std::string_view content) {
  auto& sandbox = fuzzing::Sandbox::Instance();
  // Emptying box first keeps a file left by an earlier input from being loaded.
  sandbox.Reset();
  const std::string path = sandbox.Path("ostr.ndx");
  fuzzing::Sandbox::WriteFile(path, content);
  auto first = store::LoadMailList(path);
  // Only lines at least the minimum length and free of CR and LF may become entries.
  for (const store::MailEntry& entry : first->entries) {
    FUZZ_CHECK(entry.lineText().size() >= store::kMinimumIndexLine, "a short line was taken");
    FUZZ_CHECK(entry.lineText().find_first_of(std::string_view("\r\n", 2)) == std::string::npos,
               "a line end inside an entry");
  }
  // Saving must succeed, and reloading the same path must give the same set of lines.
  FUZZ_CHECK(store::SaveMailList(*first) == 0, "saving failed");
  auto second = store::LoadMailList(path);
  FUZZ_CHECK(SortedLines(*first) == SortedLines(*second), "the saved index reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  // The input is laid out as message, separator, file name, separator, and the index file text as
  // the rest.
  std::string_view message = in.Part();
  std::string_view fileName = in.Part();
  std::string_view indexFile = in.Rest();
  CheckBuiltLine(message, fileName.substr(0, 40));
  // Each index line is checked on its own, and then the whole text is checked as a file in the
  // sandbox.
  for (std::string_view raw : fuzzing::SplitLines(indexFile)) CheckReadLine(raw);
  CheckIndexFile(indexFile);
  return 0;
}
