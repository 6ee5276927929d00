#include "net/ReplyCode.h"

namespace net {

int ParseReplyCode(std::string_view line) {
  int code = 0;
  for (std::size_t i = 0; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (code > 99'999'999) break;  // no reply code is that long; stop before overflowing
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

bool IsContinuationLine(std::string_view line) { return line.size() >= 4 && line[3] == '-'; }

}  // namespace net
