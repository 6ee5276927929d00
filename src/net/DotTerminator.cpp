#include "net/DotTerminator.h"

#include <cstring>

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
  // Moves the runs between stuffed points in bulk: a message of megabytes has few of them. Writing
  // only ever happens behind the reading position, so the search reads unchanged text.
  const auto next = [&text](std::size_t from) {
    const std::size_t feed = text.find("\n..", from);
    return feed == std::string::npos ? feed : feed + 1;  // the point to drop
  };
  char* data = text.data();
  std::size_t to = 0;
  std::size_t from = 0;
  std::size_t drop = text.compare(0, 2, "..") == 0 ? 0 : next(0);
  while (drop != std::string::npos) {
    std::memmove(data + to, data + from, drop - from);
    to += drop - from;
    from = drop + 1;
    drop = next(from);
  }
  std::memmove(data + to, data + from, text.size() - from);
  text.resize(to + text.size() - from);
}

}  // namespace net
