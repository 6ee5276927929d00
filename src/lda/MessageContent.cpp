#include "lda/MessageContent.h"

#include <cstring>

namespace lda {
namespace {
constexpr char kCtrlZ = 26;
}

bool MessageContentFilter::Feed(std::string_view chunk, std::string& out) {
  if (m_ended) return false;
  const char* p = chunk.data();
  const char* end = p + chunk.size();
  while (p < end) {
    if (m_atLineStart && *p == kCtrlZ) {
      m_ended = true;
      return false;
    }
    // Copy the run up to the next CR or LF in one piece; messages are mostly such runs.
    const char* stop = p;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    if (stop > p) {
      out.append(p, static_cast<std::size_t>(stop - p));
      m_inLine = true;
      m_atLineStart = false;
      p = stop;
    }
    if (p == end) break;
    if (*p == '\n') {
      out += "\r\n";
      m_inLine = false;
      m_atLineStart = true;
    } else {  // a CR is dropped, but it still makes a line and moves off the line start
      m_inLine = true;
      m_atLineStart = false;
    }
    ++p;
  }
  return true;
}

void MessageContentFilter::Finish(std::string& out) {
  if (m_inLine) out += "\r\n";
  m_inLine = false;
  out += '\n';
}

std::string ConvertMessageText(std::string_view input) {
  MessageContentFilter filter;
  std::string out;
  out.reserve(input.size() + input.size() / 32 + 2);
  filter.Feed(input, out);
  filter.Finish(out);
  return out;
}

}  // namespace lda
