/*
 * Splits the fed bytes into lines and runs a small state machine over them. Feed keeps each line's
 * first kKeptLine bytes and notes whether text spills past them; EndLine then sorts each finished
 * line into a boundary, the blank line ending a header block, a header field or body. Boundaries
 * come from the Content-Type values gathered during a header block, read by ReadContentType once
 * the block ends; a declaration it cannot read switches to counting every "--" line. New parts and
 * new fields go through Count, which records the start of the first line past a limit as the cut,
 * after which Feed reads nothing more.
 */
#include "mime/StructureScan.h"

#include <algorithm>

#include "mime/AsciiCase.h"

namespace mime {
namespace {

// A carriage return counts as blank, so a boundary line ending in CR LF matches the same as one
// ending in a bare line feed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The field name is matched without regard to case, and spaces or tabs may come before the colon:
// "Content-Type :" counts.
bool IsContentTypeField(std::string_view line) {
  constexpr std::string_view name = "content-type";
  if (line.size() < name.size() || LowerAscii(line.substr(0, name.size())) != name) return false;
  std::size_t i = name.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i < line.size() && line[i] == ':';
}

// A value the parser may read otherwise than as its plain bytes: escapes, encoded words, bytes
// beyond ASCII that it converts from a character set.
bool ReadOtherwise(std::string_view value) {
  return value.find('\\') != std::string_view::npos || value.find("=?") != std::string_view::npos ||
         std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether one of the Content-Type fields (one a line) names an enclosed message: its type, comments
// left out, holds "message" (message/rfc822, /global, /news are parsed as messages; the few other
// subtypes only make the count larger).
bool NamesMessage(std::string_view fields) {
  std::string type;
  int comment = 0;
  bool inSubtype = false;
  // Collects, for each field, the characters outside comments before the first '/' or ';':
  // "multipart/mixed; boundary=x" gives "multipart", "(x)message/rfc822" gives "message". Each
  // field is preceded by a line feed, so the test at that feed checks the field before it.
  for (char c : fields) {
    if (c == '\n') {
      if (LowerAscii(type).find("message") != std::string::npos) return true;
      type.clear();
      comment = 0;
      inSubtype = false;
    } else if (c == '(') {
      ++comment;
    } else if (c == ')' && comment > 0) {
      --comment;
    } else if (comment == 0 && (c == '/' || c == ';')) {
      inSubtype = true;
    } else if (comment == 0 && !inSubtype) {
      type += c;
    }
  }
  // The last field has no line feed after it, so it is tested here.
  return LowerAscii(type).find("message") != std::string::npos;
}

}  // namespace

StructureScan::StructureScan(std::size_t maxParts, std::size_t maxHeaderFields)
    : m_maxParts(maxParts), m_maxHeaderFields(maxHeaderFields) {}

void StructureScan::Feed(std::string_view bytes) {
  // Once a cut is known nothing later can change it, so the rest of the input is skipped.
  while (!bytes.empty() && !m_cut) {
    std::size_t newline = bytes.find('\n');
    std::string_view piece = bytes.substr(0, newline);
    // room is what the kept line may still take: a line fed in several pieces fills up to
    // kKeptLine bytes across calls.
    std::size_t room = kKeptLine - std::min(kKeptLine, m_line.size());
    m_line.append(piece.substr(0, room));
    // Bytes past the kept start matter only if they are not blank: a boundary followed by trailing
    // spaces still matches, but "--b" followed by text past 2048 bytes does not.
    if (piece.size() > room)
      m_lineSpillsText = m_lineSpillsText || !std::all_of(piece.begin() + room, piece.end(), IsBlank);
    // No line feed in this piece: the line goes on in the next Feed, so the offset advances but
    // EndLine waits.
    if (newline == std::string_view::npos) {
      m_offset += bytes.size();
      return;
    }
    m_offset += newline + 1;
    bytes.remove_prefix(newline + 1);
    EndLine();
    // The first byte of the next line; this is the offset a cut reports.
    m_lineStart = m_offset;
    m_line.clear();
    m_lineSpillsText = false;
  }
}

void StructureScan::Finish() {
  // A last line without a line feed is only ended here; a message ending in a line feed has
  // nothing left.
  if (!m_cut && m_offset > m_lineStart) EndLine();
}

void StructureScan::Count(std::size_t& count, std::size_t limit) {
  // Only the first line past a limit sets the cut: with maxParts 3, the line starting the fourth
  // part is the cut, and later counts leave it alone.
  if (++count > limit && !m_cut) m_cut = m_lineStart;
}

void StructureScan::StartPart() {
  Count(m_parts, m_maxParts);
  m_inHeader = true;
}

bool StructureScan::IsBoundary(std::string_view line, bool& closing) const {
  closing = false;
  if (!line.starts_with("--")) return false;
  // Once a boundary could not be read, any "--" line counts, so the count stays at least the
  // parser's.
  if (m_anyDashLine) return true;
  // Every kept boundary is at most kKeptLine minus 4 bytes, so a line with text past the kept
  // bytes cannot be one of them.
  if (m_lineSpillsText) return false;
  std::string_view rest = line.substr(2);
  // An opening delimiter first: a boundary may itself end in "--".
  if (m_boundaries.contains(std::string(rest))) return true;
  // For boundary "b", "--b" opens and "--b--" closes; when "b--" is also declared, the check above
  // takes "--b--" as an opening.
  closing = rest.ends_with("--") && m_boundaries.contains(std::string(rest.substr(0, rest.size() - 2)));
  return closing;
}

void StructureScan::ReadContentType(std::string_view value) {
  const std::string lower = LowerAscii(value);
  // The word anywhere in the value sets the flag; a stray match only makes later counts larger.
  if (lower.find("digest") != std::string::npos) m_digestSeen = true;
  // Every "boundary" in the value is looked at, since the block may hold several Content-Type
  // fields.
  for (std::size_t at = lower.find("boundary"); at != std::string::npos; at = lower.find("boundary", at + 8)) {
    std::size_t i = at + 8;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    if (i < value.size() && value[i] == '*') {
      m_anyDashLine = true;  // RFC 2231 pieces: the parser joins them
      return;
    }
    if (i >= value.size() || value[i] != '=') continue;
    ++i;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    std::string_view boundary;
    std::string_view upToSemicolon;
    // Quoted: up to the closing quote, or to the end of the value without one. Unquoted: up to a
    // separator, and also the text up to ";" with trailing blanks trimmed, so both readings are
    // kept: "boundary=a b;" keeps "a" and "a b".
    if (i < value.size() && value[i] == '"') {
      std::size_t close = std::min(value.find('"', i + 1), value.size());
      boundary = value.substr(i + 1, close - i - 1);
    } else {
      std::size_t end = std::min(value.find_first_of("; \t\n", i), value.size());
      boundary = value.substr(i, end - i);
      upToSemicolon = TrimEnd(value.substr(i, std::min(value.find_first_of(";\n", i), value.size()) - i));
    }
    // The 4 leaves room for the leading and trailing "--", so any kept boundary's closing line
    // fits in the kept part of a line.
    if (ReadOtherwise(boundary) || ReadOtherwise(upToSemicolon) || boundary.size() + 4 > kKeptLine) {
      m_anyDashLine = true;
      return;
    }
    // Trimmed because lines are trimmed before they are matched.
    for (std::string_view b : {TrimEnd(boundary), upToSemicolon})
      if (!b.empty()) m_boundaries.emplace(b);
  }
}

void StructureScan::EndHeaderBlock() {
  // Read only here, once folded lines have been gathered; the per-block flags are then reset for
  // the next header.
  ReadContentType(m_contentType);
  m_contentType.clear();
  m_inContentType = false;
  m_blockHasContentType = false;
  m_blockTypeLost = false;
  m_inHeader = false;
}

void StructureScan::EndLine() {
  const std::string_view line = m_line;
  bool closing = false;
  // A boundary line ends any open header block; a closing delimiter starts no part.
  if (IsBoundary(TrimEnd(line), closing)) {
    if (m_inHeader) EndHeaderBlock();
    if (!closing) StartPart();
    return;
  }
  if (!m_inHeader) return;
  if (line.empty() || line == "\r") {
    // An enclosed message's own header follows the header of its part.
    const bool enclosesMessage =
        m_blockTypeLost || NamesMessage(m_contentType) || (!m_blockHasContentType && m_digestSeen);
    EndHeaderBlock();
    if (enclosesMessage) StartPart();
    return;
  }
  // A folded line continues the field above it and is no new field; it is kept only when that
  // field is Content-Type.
  if (line.front() == ' ' || line.front() == '\t') {
    if (m_inContentType) m_contentType.append(line);
  } else {
    Count(m_fields, m_maxHeaderFields);
    m_inContentType = IsContentTypeField(line);
    if (m_inContentType) {
      m_blockHasContentType = true;
      // One field a line, so that repeated Content-Type fields stay apart for NamesMessage.
      m_contentType += '\n';
      m_contentType.append(line.substr(line.find(':') + 1));
    }
  }
  if (m_contentType.size() > kKeptContentType || (m_inContentType && m_lineSpillsText)) {
    // A type too long to keep may declare any boundary, or an enclosed message.
    m_anyDashLine = true;
    m_blockTypeLost = true;
    m_contentType.clear();
    m_inContentType = false;
  }
}

}  // namespace mime
