/*
 * Provides the line-end conversion and the counted-block reading and writing shared by the address
 * book and group files.
 */
#include "addressing/DataFileText.h"

#include <cstdlib>
#include <sys/stat.h>

#include "store/BackupFile.h"
#include "store/TextLines.h"

namespace addressing {

void AppendDiskText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

std::string ReadCountedBlock(std::istream& in, long count) {
  std::string text;
  std::string line;
  long left = count;
  // For count 5 and lines "ab" and "cd": after "ab" 2 remain, after "cd" -1. The text "ab\ncd\n"
  // is then 6 characters, count + 1, so the last LF is dropped. A count of 0 or less reads
  // nothing.
  while (left > 0 && store::ReadFullLine(in, line) == 0) {
    text += line;
    text += '\n';
    left -= long(line.size()) + 1;
  }
  if (count > 0 && text.size() == std::size_t(count) + 1) text.pop_back();
  return text;
}

long BlockCount(const std::string& headerLine) {
  if (headerLine.size() < 2) return 0;
  return std::strtol(headerLine.c_str() + 1, nullptr, 10);
}

void AppendCountedBlock(std::string& out, char lead, std::string_view text) {
  if (text.empty()) return;
  out += lead;
  // The count is of the in-memory text, where each LF is one character, not of the CR LF pairs
  // written to disk.
  out += std::to_string(text.size());
  out += "\r\n";
  AppendDiskText(out, text);
  out += "\r\n";
}

void BackUpDataFile(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) store::BackupFile(path);
}

std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace addressing
