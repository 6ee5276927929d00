#include "net/DotTerminator.h"

namespace net {
namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) <= 13; }

// The byte at position i, where −1 stands for the line break before the text.
bool ControlAt(std::string_view text, long i) { return i < 0 || IsControl(text[static_cast<std::size_t>(i)]); }

}  // namespace

bool EndsWithPop3Terminator(std::string_view text) {
  const long n = static_cast<long>(text.size());
  if (n >= 2 && text[n - 2] == '.' && ControlAt(text, n - 3) && IsControl(text[n - 1])) return true;
  return n >= 3 && text[n - 3] == '.' && ControlAt(text, n - 4) && IsControl(text[n - 2]);
}

bool EndsWithNntpTerminator(std::string_view text) {
  const long n = static_cast<long>(text.size());
  if (n >= 2 && text[n - 2] == '.' && ControlAt(text, n - 3) && IsControl(text[n - 1])) return true;
  return n >= 3 && text[n - 3] == '.' && ControlAt(text, n - 4) && IsControl(text[n - 1]);
}

void CutEndMarker(std::string& text) {
  std::size_t i = text.size();  // text[size()] is the terminating NUL
  for (int step = 0; step < 3 && i > 0 && text[i] != '.'; ++step) --i;
  if (text[i] == '.') text.resize(i);
}

void UndoDotStuffing(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (lineStart && c == '.' && i + 1 < text.size() && text[i + 1] == '.') {
      lineStart = false;
      continue;  // keep the second point only
    }
    out += c;
    lineStart = c == '\n';
  }
  text.swap(out);
}

}  // namespace net
