#pragma once
// The text conventions shared by the address-book and group files: CR LF line ends on disk, LF in
// memory, and multi-line texts stored as counted blocks — a header line holding the text's length in
// characters (each line end one character), then the text and a line end.
#include <istream>
#include <string>
#include <string_view>

namespace addressing {

// Whether Load empties the collection before reading (every caller asks for it).
enum class ClearFirst { No, Yes };

// Appends text with every LF written as CR LF.
void AppendDiskText(std::string& out, std::string_view text);

// Reads the lines of a counted block whose header line announced `count` characters: whole lines,
// each with its LF, until the count is used up or the file ends. The writer ends the block with a
// line end of its own; when exactly that one LF is more than the count, it is not part of the text.
std::string ReadCountedBlock(std::istream& in, long count);

// The number after a block's lead character (leading blanks and a sign allowed; no digits → 0).
long BlockCount(const std::string& headerLine);

// The lead character, the count, the text and a line end — or nothing for an empty text.
void AppendCountedBlock(std::string& out, char lead, std::string_view text);

// Takes the backup copy of a data file before it is rewritten, when there is a file to copy.
void BackUpDataFile(const std::string& path);

// Multi-line texts keep LF line ends in memory so that the stored count matches what the reader counts.
std::string WithoutCarriageReturns(std::string_view text);

}  // namespace addressing
