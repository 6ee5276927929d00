#include "net/DotTerminator.h"

#include <cstring>

namespace net {

std::size_t DotTerminator::Feed(std::string_view bytes) {
  if (m_state == State::Ended) return 0;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  for (const char* p = begin; p < end; ++p) {
    switch (m_state) {
      case State::InLine: {
        // Most bytes are inside lines: jump to the next line feed.
        const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!feed) return kNoEnd;
        p = feed;
        m_state = State::LineStart;
        break;
      }
      case State::LineStart:
        m_state = *p == '.' ? State::Point : *p == '\n' ? State::LineStart : State::InLine;
        break;
      case State::Point:
      case State::PointReturn:
        if (*p == '\n') {
          m_state = State::Ended;
          return static_cast<std::size_t>(p + 1 - begin);
        }
        m_state = *p == '\r' && m_state == State::Point ? State::PointReturn : State::InLine;
        break;
      case State::Ended:
        break;
    }
  }
  return kNoEnd;
}

std::size_t FindMultiLineEnd(std::string_view text) {
  DotTerminator end;
  return end.Feed(text);
}

void CutEndMarker(std::string& text) {
  const std::size_t n = text.size();
  const auto lineStartsAt = [&text](std::size_t i) { return i == 0 || text[i - 1] == '\n'; };
  if (n >= 3 && text.compare(n - 3, 3, ".\r\n") == 0 && lineStartsAt(n - 3)) {
    text.resize(n - 3);
  } else if (n >= 2 && text.compare(n - 2, 2, ".\n") == 0 && lineStartsAt(n - 2)) {
    text.resize(n - 2);
  }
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
