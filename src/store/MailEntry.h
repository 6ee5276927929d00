#pragma once
// One message of a mail list, read from its index line. The line itself is what goes back to the
// index file; every field is a view into it, so an entry costs little more than its line (lists of
// a hundred thousand messages are loaded whole).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace store {

class MailEntry {
 public:
  // Splits a line; columns or fields the line lacks read as blanks or empty texts.
  MailEntry(std::string lineText, long sequence);

  const std::string& lineText() const { return m_lineText; }
  std::string_view from() const { return Field(m_from); }
  std::string_view subject() const { return Field(m_subject); }
  std::string_view to() const { return Field(m_to); }
  std::string_view date() const;  // "YY/MM/DD" or blanks
  std::string_view time() const;  // "HH:MM" or blanks
  char status() const;
  // "name.ext" from the fixed columns, at most 12 characters.
  const std::string& fileName() const { return m_fileName; }
  bool isReceived() const { return m_isReceived; }
  long lineCount() const { return m_lineCount; }
  // 1-based position in which the entry was read or added.
  long sequence() const { return m_sequence; }

  // Changes the status in the entry and in column 77 of its line.
  void SetStatus(char status);

 private:
  struct Span {
    std::uint32_t pos = 0;
    std::uint32_t length = 0;
  };
  std::string_view Field(Span span) const { return std::string_view(m_lineText).substr(span.pos, span.length); }

  std::string m_lineText;
  std::string m_fileName;
  Span m_from, m_subject, m_to;
  long m_lineCount = 0;
  long m_sequence = 0;
  bool m_isReceived = false;
};

std::unique_ptr<MailEntry> ParseIndexLine(std::string_view line, long sequence);

// Status changes; each returns true when the status changed. Read only marks a new message;
// replied marks from any status; sent marks anything not yet sent.
bool MarkRead(MailEntry& entry);
bool MarkReplied(MailEntry& entry);
bool MarkSent(MailEntry& entry);

}  // namespace store
