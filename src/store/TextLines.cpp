#include "store/TextLines.h"

#include <algorithm>

#include "store/Problem.h"

namespace store {
namespace {

using Traits = std::char_traits<char>;

// Consumes a line end (LF, with any CRs before it) if one comes next.
bool TakeLineEnd(std::streambuf& buf) {
  for (;;) {
    int c = buf.sgetc();
    if (c == '\r') {
      buf.sbumpc();
      continue;
    }
    if (c == '\n') {
      buf.sbumpc();
      return true;
    }
    return false;
  }
}

// Set on a stream while a cut line is read on in pieces: its later pieces are not warned about again.
int InsideOversizeLine() {
  static const int index = std::ios_base::xalloc();
  return index;
}

}  // namespace

int ReadTextLine(std::istream& in, std::string& line, std::size_t capacity) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf || !in.good()) return 1;
  const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
  bool readAnything = false;
  for (;;) {
    if (line.size() >= limit) {
      // A line of exactly the limit that ends here is no oversize line.
      if (TakeLineEnd(*buf) || Traits::eq_int_type(buf->sgetc(), Traits::eof())) {
        in.iword(InsideOversizeLine()) = 0;
        return 0;
      }
      long& inside = in.iword(InsideOversizeLine());
      if (!inside) ShowProblem("\nWARNING: Oversize line encountered ... line truncated:\n   %s\n\n", line.c_str());
      inside = 1;
      return 0;
    }
    int c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      in.iword(InsideOversizeLine()) = 0;
      return readAnything ? 0 : 1;
    }
    readAnything = true;
    if (c == '\n') {
      in.iword(InsideOversizeLine()) = 0;
      return 0;
    }
    if (c == '\r') continue;
    line.push_back(char(c));
  }
}

int ReadFullLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf || !in.good()) return 1;
  bool readAnything = false;
  for (;;) {
    int c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      return readAnything ? 0 : 1;
    }
    readAnything = true;
    if (c == '\n') return 0;
    if (c != '\r') line.push_back(char(c));
  }
}

std::size_t CopyTextLine(std::string& line, std::size_t capacity, std::string_view source, std::size_t from) {
  line.clear();
  if (from >= source.size() || source[from] == '\0') return std::string_view::npos;
  std::size_t pos = from;
  while (pos < source.size() && source[pos] != '\n' && source[pos] != '\0') {
    if (source[pos] != '\r' && line.size() < capacity) line.push_back(source[pos]);
    ++pos;
  }
  if (pos < source.size() && source[pos] == '\n') {
    line.push_back('\n');
    ++pos;
  }
  return pos;
}

std::string DropCrBeforeLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

long CountTextLines(std::string_view text) {
  // Counted in runs of at most 255 bytes into a byte-wide counter, which the compiler turns into
  // wide compares: every arriving message is counted once for its index line.
  long lines = 0;
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t run = std::min<std::size_t>(left, 255);
    unsigned char inRun = 0;
    for (std::size_t i = 0; i < run; ++i) inRun += static_cast<unsigned char>(p[i] == '\n');
    lines += inRun;
    p += run;
    left -= run;
  }
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

void TrimTrailing(std::string& text) {
  while (text.size() > 1 && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ReplaceFileName(std::string_view path, std::string_view fileName) {
  auto slash = path.rfind('/');
  std::string out(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  out += fileName;
  return out;
}

}  // namespace store
