#include "text/Reflow.h"

#include <algorithm>

namespace text {

namespace {

bool IsQuoteMark(unsigned char c, bool& sawOpenBracket) {
  if (c == '>' || c == '|') return true;
  if (c == '{' || c == '[') sawOpenBracket = true;
  if ((c == '}' || c == ']') && sawOpenBracket) return true;
  return (c >= 16 && c <= 31) || (c >= 166 && c <= 251);
}

// Ends the treated part right after the first hyphen of the signature separator, so that the
// separator line and the signature below it are never touched.
std::size_t TreatedLength(const std::string& text, std::size_t length) {
  length = std::min(length, text.size());
  std::string_view view(text.data(), length);
  length = std::min(length, view.find('\0'));
  view = view.substr(0, length);
  std::size_t separator = view.find("-- \r");
  if (separator == std::string_view::npos) separator = view.find("-- \n");
  if (separator != std::string_view::npos) length = separator + 1;
  return length;
}

// A line break stays before an empty line, an indented, dashed or dotted line, and before a quoted
// line (joining one would pull the quote into the paragraph above it).
bool NextLineKeepsBreak(std::string_view text, std::size_t from) {
  std::size_t pos = from;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 32 && text[pos] != '\t' && text[pos] != '\n')
    ++pos;
  if (pos >= text.size() || text[pos] == '\n') return true;
  char c = text[pos];
  if (c == '\t' || c == ' ' || c == '-' || c == '.' || c == '=') return true;
  return IsQuotedLine(text.substr(from));
}

}  // namespace

bool IsQuotedLine(std::string_view text) {
  if (text.size() > 10) {
    auto first = static_cast<unsigned char>(text[0]);
    if (static_cast<unsigned char>(text[10]) == first && (first == 22 || first > 165)) return false;
  }
  bool sawOpenBracket = false;
  for (std::size_t i = 0; i < 6 && i < text.size() && text[i] != '\n' && text[i] != '\0'; ++i)
    if (IsQuoteMark(static_cast<unsigned char>(text[i]), sawOpenBracket)) return true;
  return false;
}

void Reflow(std::string& text, std::size_t length, int width, int mode) {
  long limit = width <= 0 ? width + kDefaultReflowWidth : width;
  limit = std::max(limit, 1L);
  const bool joinParagraphs = mode == kReflowJoinParagraphs || mode == 0;
  const std::size_t treated = TreatedLength(text, length);
  const std::string_view view(text.data(), treated);
  char* t = text.data();

  std::size_t lineStart = 0;    // first character of the current output line
  std::size_t sourceStart = 0;  // first character of the current source line
  long candidate = -1;          // last non-blank character followed by a blank on this output line
  long lastNonBlank = -1;
  bool lastBreakInserted = false;

  std::size_t i = 0;
  while (i < treated) {
    if (i == lineStart) {
      candidate = lastNonBlank = -1;
      if (i == sourceStart && IsQuotedLine(view.substr(i))) {
        std::size_t lineFeed = view.find('\n', i);
        i = lineFeed == std::string_view::npos ? treated : lineFeed + 1;
        lineStart = sourceStart = i;
        lastBreakInserted = false;
        continue;
      }
    }

    char c = t[i];
    if (c == '\n') {
      std::size_t end = i;
      if (end > sourceStart && t[end - 1] == '\r') --end;
      const long sourceLength = static_cast<long>(end - sourceStart);
      const char before = end > sourceStart ? t[end - 1] : '\0';
      const bool keep = sourceLength == 0 || sourceLength < limit - 13 || before == '~' || before == '-' ||
                        before == '=' || NextLineKeepsBreak(view, i + 1);
      if (before == '~') t[end - 1] = ' ';
      if (keep || !(joinParagraphs || lastBreakInserted)) {
        lastBreakInserted = false;
        lineStart = sourceStart = i + 1;
        ++i;
        continue;
      }
      std::fill(t + end, t + i + 1, ' ');
      sourceStart = i + 1;
      // A CR of the joined line end was counted as a character; it is a blank now.
      while (lastNonBlank >= static_cast<long>(lineStart) && t[lastNonBlank] == ' ') --lastNonBlank;
      if (lastNonBlank < static_cast<long>(lineStart)) lastNonBlank = -1;
      c = ' ';
    }

    if (c == ' ') {
      if (lastNonBlank >= 0) candidate = lastNonBlank;
    } else {
      lastNonBlank = static_cast<long>(i);
      const long column = static_cast<long>(i - lineStart) + 1;
      if (column > limit && candidate >= 0) {
        // The blank run after the candidate ends at or before this character; its last blank becomes
        // the break so that the new line starts with the next word.
        std::size_t next = static_cast<std::size_t>(candidate) + 1;
        while (t[next] == ' ') ++next;
        t[next - 1] = '\n';
        lastBreakInserted = true;
        lineStart = i = next;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace text
