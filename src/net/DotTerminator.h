#pragma once
// The end of a multi-line server response (RFC 1939 section 3, RFC 3977 section 3.1.1): a line
// holding just one point, and the point doubled at the start of data lines that begin with one.
//
// Lines end in a line feed, with or without a carriage return before it, since some servers send
// bare line feeds. Only a whole line ends the response: a point between other bytes (a table of
// TAB "." TAB, a carriage return alone) is text, wherever a read happens to end.
#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// Watches a response arrive block by block and says where it ends; each byte is looked at once,
// so a long response costs time in proportion to its size, however it is cut into reads.
// The first byte fed starts a line (the status line's line feed preceded it): an empty response
// is just ".\r\n" or ".\n".
class DotTerminator {
 public:
  static constexpr std::size_t kNoEnd = std::string_view::npos;

  // Looks at the next bytes of the response. Once its end is among them, the count of those that
  // belong to it (the terminating line included): the bytes after them are the server's next
  // reply. Else kNoEnd: all of them belong to the response and more is to come. After the end,
  // every call returns 0.
  std::size_t Feed(std::string_view bytes);
  bool Ended() const { return m_state == State::Ended; }

 private:
  enum class State : unsigned char { LineStart, Point, PointReturn, InLine, Ended };
  State m_state = State::LineStart;
};

// The length of the response at the start of text, its terminating line included, or kNoEnd.
std::size_t FindMultiLineEnd(std::string_view text);

// Removes the terminating line (".\r\n" or ".\n") that text ends with; the line break before it
// stays. Text that does not end in one is left alone.
void CutEndMarker(std::string& text);

// A line that begins with two points loses one.
void UndoDotStuffing(std::string& text);

}  // namespace net
