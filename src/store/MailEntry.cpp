/*
 * Parses one index line into a MailEntry. It keeps the whole line text and derives from it the
 * file name, the received flag, the line count and the positions of the From, Subject and To
 * fields within that text. date, time and status read the fixed columns when asked. The Mark
 * functions rewrite the status column in place and report whether it changed.
 */
#include "store/MailEntry.h"

#include "store/IndexLine.h"
#include "store/MessageFileName.h"

namespace store {
namespace {

// Empty when the line ends before the column; substr shortens a width that runs past the end.
std::string_view Columns(std::string_view line, std::size_t column, std::size_t width) {
  if (column >= line.size()) return {};
  return line.substr(column, width);
}

// Up to the first blank, as the fixed columns are blank-padded.
std::string_view UpToBlank(std::string_view text) { return text.substr(0, text.find(' ')); }

// Starts one column before kLineCountColumn, skips blanks and reads at most 18 digits: "
// 42" gives 42, and no digits give 0.
long ReadLineCount(std::string_view line) {
  std::size_t pos = kLineCountColumn - 1;  // the number is read from column 40 on
  while (pos < line.size() && line[pos] == ' ') ++pos;
  long value = 0;
  for (int digits = 0; pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && digits < 18; ++pos, ++digits)
    value = value * 10 + (line[pos] - '0');
  return value;
}

}  // namespace

MailEntry::MailEntry(std::string lineText, long sequence) : m_lineText(std::move(lineText)), m_sequence(sequence) {
  std::string_view line = m_lineText;
  // The "." is added even when the columns are blank, so a line too short for a name gives the
  // file name ".".
  std::string_view name = UpToBlank(Columns(line, kNameColumn, 8));
  std::string_view ext = UpToBlank(Columns(line, kExtensionColumn, 3));
  m_fileName.reserve(name.size() + 1 + ext.size());
  m_fileName.append(name);
  m_fileName += '.';
  m_fileName.append(ext);
  m_isReceived = IsReceivedMessageFile(m_fileName);
  m_lineCount = ReadLineCount(line);

  // From, Subject, reserved, To: a field whose separator is missing stays empty.
  Span* fields[] = {&m_from, &m_subject, nullptr, &m_to};
  // A position past the end stops the loop, and the remaining spans keep their defaults. A line of
  // exactly 83 characters gives From the empty span at 83 and sets nothing else.
  std::size_t pos = kFixedPartLength;
  for (Span* field : fields) {
    if (pos > line.size()) break;
    std::size_t end = line.find(kFieldSeparator, pos);
    if (end == std::string_view::npos) end = line.size();
    if (field) *field = Span{std::uint32_t(pos), std::uint32_t(end - pos)};
    pos = end + 1;
  }
}

std::string_view MailEntry::date() const { return Columns(m_lineText, kDateColumn, kDateWidth); }
std::string_view MailEntry::time() const { return Columns(m_lineText, kTimeColumn, kTimeWidth); }

// A line too short to reach column 77 reads as new.
char MailEntry::status() const { return kStatusColumn < m_lineText.size() ? m_lineText[kStatusColumn] : kStatusNew; }

// A short line is first padded with blanks up to the status column.
void MailEntry::SetStatus(char status) {
  if (m_lineText.size() <= kStatusColumn) m_lineText.resize(kStatusColumn + 1, ' ');
  m_lineText[kStatusColumn] = status;
}

std::unique_ptr<MailEntry> ParseIndexLine(std::string_view line, long sequence) {
  return std::make_unique<MailEntry>(std::string(line), sequence);
}

// Only a new entry becomes read; a replied or sent one keeps its status. The result says whether
// the line changed.
bool MarkRead(MailEntry& entry) {
  if (entry.status() != kStatusNew) return false;
  entry.SetStatus(kStatusRead);
  return true;
}

// Replied replaces any other status, read or sent.
bool MarkReplied(MailEntry& entry) {
  if (entry.status() == kStatusReplied) return false;
  entry.SetStatus(kStatusReplied);
  return true;
}

bool MarkSent(MailEntry& entry) {
  if (entry.status() == kStatusSent) return false;
  entry.SetStatus(kStatusSent);
  return true;
}

}  // namespace store
