#pragma once
// The files the editor reads and writes: a whole text file, or one byte range (a section) of a file
// whose other bytes are never touched. Every save first leaves a backup copy and then replaces the
// file through a work file beside it ("ed$$$$.tmp"), flushed and renamed over the file, so that a
// crash leaves the old file or the new one and never half of one. A file keeps its permissions.
#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

inline constexpr const char* kEditorWorkFile = "ed$$$$.tmp";
// Larger files are refused: the text pane could not hold them.
inline constexpr std::int64_t kMaxEditedFile = std::int64_t(256) << 20;

// The byte range [start, end) of a file that a section editor edits.
struct SectionRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t Length() const { return end - start; }
  bool operator==(const SectionRange&) const = default;
};

// Result of a section save when the range no longer holds what the editor loaded (the file was
// changed by someone else since): nothing is written.
inline constexpr int kSectionChanged = -2;

// Reads a whole regular file. 0, or the errno (EISDIR, EINVAL for a device or FIFO, EFBIG beyond
// kMaxEditedFile).
int LoadEditorFile(const std::string& path, std::string& bytes);

// Reads the bytes of a range. 0, the errno, or EINVAL when the range does not lie within the file.
int LoadFileSection(const std::string& path, SectionRange range, std::string& bytes);

// Backs the file up and replaces it with `text` (a new file is created 0600). 0 or the errno.
int SaveEditorFile(const std::string& path, std::string_view text);

// Backs the file up and writes `text` in place of the range, the bytes before and after it copied
// unchanged. `expected` is what the range held when it was loaded or last saved; when the file no
// longer holds it there, the result is kSectionChanged and nothing is written. Returns 0 or the
// errno otherwise; after a save the section is `range.start` to `range.start + text.size()`.
int SaveFileSection(const std::string& path, SectionRange range, std::string_view expected, std::string_view text);

// Where a template section is now: the range of the first section of that name in the template file
// whose bytes are `expected`, for a section editor whose file another editor saved in the meantime
// (which moves the sections after the one it saved). False when there is none.
bool FindTemplateSection(const std::string& templateFile, const std::string& name, std::string_view expected,
                         SectionRange& range);

}  // namespace editor
