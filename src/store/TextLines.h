#pragma once
// Line readers and small text helpers shared by every store format. All of them drop CR characters,
// so files with LF and with CR LF line ends read alike.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace store {

// Reads one line of at most capacity−1 characters into `line`. Returns 0 when a line was read, 1 at
// end of file with nothing read. A longer line is cut there with an "Oversize line" warning and the
// next call goes on inside the same physical line.
int ReadTextLine(std::istream& in, std::string& line, std::size_t capacity);

// The same without a limit and without a warning.
int ReadFullLine(std::istream& in, std::string& line);

// Copies one line of a text in memory (up to LF or the end), dropping CR, at most `capacity`
// characters; the LF stays with the copied line. Returns the position after that line, or npos when
// the source is empty. An over-long line is cut and the rest of it up to its LF is skipped.
std::size_t CopyTextLine(std::string& line, std::size_t capacity, std::string_view source, std::size_t from = 0);

// Message files are read as text: a CR before LF is no part of the message. The text without those.
std::string DropCrBeforeLf(std::string_view text);

// LF-terminated lines; a last line without LF counts too.
long CountTextLines(std::string_view text);

// Removes trailing characters with codes 32 and below; the first character always stays.
void TrimTrailing(std::string& text);

// The part of a path after its last "/" (all of it when it has none).
std::string FileNameOf(std::string_view path);

// The path cut after its last "/" with the file name appended.
std::string ReplaceFileName(std::string_view path, std::string_view fileName);

}  // namespace store
