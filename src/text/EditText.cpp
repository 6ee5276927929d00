#include "text/EditText.h"

#include <algorithm>

#include "text/Reflow.h"

namespace text {

int TabSpaces(int column) { return 4 - (column < 0 ? 0 : column) % 4; }

std::string JoinLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r')) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c != '\n') {
      out += c;
      ++i;
      continue;
    }
    // Count the run of line ends (CRs between them do not break it).
    std::size_t j = i, ends = 0;
    while (j < text.size() && (text[j] == '\n' || text[j] == '\r')) {
      if (text[j] == '\n') ++ends;
      ++j;
    }
    if (ends >= 2) {
      out.append(ends, '\n');
      i = j;
      continue;
    }
    if (j == text.size()) {  // a line end that ends the text stays one
      out += '\n';
      i = j;
      continue;
    }
    // Two blanks after a full stop when the next line was indented.
    bool sentenceEnd = !out.empty() && out.back() == '.' && text[j] == ' ';
    out += sentenceEnd ? "  " : " ";
    i = j;
    skipBlanks();
  }
  return out;
}

std::string QuoteText(std::string_view text, std::string_view prefix, int wrapColumn) {
  std::string body(text);
  int width = wrapColumn - static_cast<int>(prefix.size()) - 1;
  Reflow(body, body.size(), width, kReflowJoinParagraphs);
  std::string out;
  out.reserve(body.size() + body.size() / 8 * prefix.size() + prefix.size() + 1);
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('\n', start);
    std::size_t lineEnd = end == std::string::npos ? body.size() : end;
    if (lineEnd > start) {
      out += prefix;
      out.append(body, start, lineEnd - start);
    }
    out += '\n';
    start = lineEnd + 1;
  }
  return out;
}

std::string RewrapText(std::string_view text, int width) {
  std::string out = JoinLines(text);
  Reflow(out, out.size(), width, kReflowJoinParagraphs);
  return out;
}

std::string IndentText(std::string_view text, int width, int spaces) {
  spaces = std::clamp(spaces, 0, 200);
  // Reflow reads a width of 0 or less as one relative to 76 columns; an indent as wide as the
  // column leaves one column of text instead.
  std::string wrapped = RewrapText(text, std::max(1, width - spaces));
  std::string out;
  out.reserve(wrapped.size() + wrapped.size() / 8 * std::size_t(spaces) + std::size_t(spaces));
  bool lineStart = true;
  for (char c : wrapped) {
    if (lineStart && c != '\n') out.append(std::size_t(spaces), ' ');
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

std::pair<std::size_t, std::size_t> WordAt(std::string_view line, std::size_t pos) {
  auto inWord = [&](std::size_t i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    return c >= 33 && c <= 127;
  };
  pos = std::min(pos, line.size());
  std::size_t begin = pos;
  if (pos < line.size() && inWord(pos)) {
    while (begin > 0 && inWord(begin - 1)) --begin;
  } else {
    while (begin < line.size() && !inWord(begin)) ++begin;
  }
  std::size_t end = begin;
  while (end < line.size() && inWord(end)) ++end;
  return {begin, end};
}

}  // namespace text
