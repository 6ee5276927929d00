/*
 * Converts stored text to CR LF lines, doubles a leading dot and drops the final line end, so
 * ".a\nb\n" becomes "..a\r\nb".
 */
#include "work/WireText.h"

namespace work {

std::string PrepareWireText(std::string_view text) {
  std::string wire;
  wire.reserve(text.size() + text.size() / 32 + 4);
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR that is not followed by LF is copied as it is.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF writes CR LF
    if (lineStart && c == '.') wire += '.';
    if (c == '\n') {
      wire += "\r\n";
      lineStart = true;
    } else {
      wire += c;
      lineStart = false;
    }
  }
  if (wire.size() >= 2 && wire.compare(wire.size() - 2, 2, "\r\n") == 0) wire.resize(wire.size() - 2);
  return wire;
}

}  // namespace work
