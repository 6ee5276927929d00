// The end of a multi-line POP3 or NNTP response, tested on whatever has arrived so far: a response
// ends only with a line that holds just "." (after CR LF or a bare LF, or as the very first line),
// so a message is never taken as complete while a read merely stops after some "." in its text.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "net/DotTerminator.h"

namespace {

// The text so far ends with a whole line holding just the point.
bool EndsWithEndLine(std::string_view text) {
  if (text.ends_with("\r\n")) text.remove_suffix(2);
  else if (text.ends_with("\n")) text.remove_suffix(1);
  else return false;
  if (!text.ends_with(".")) return false;
  text.remove_suffix(1);
  return text.empty() || text.back() == '\n';
}

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(text.size() > 24 ? text.size() - 24 : 0)) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127 && c != '\\') out += c;
    else out += "\\x" + std::string{"0123456789abcdef"[u >> 4], "0123456789abcdef"[u & 15]};
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);

  // What a server sends for this body: each line, a point doubled at its start, then the end line.
  std::string original, sent;
  for (std::string_view line : fuzzing::SplitLines(body)) {
    original.append(line).append("\r\n");
    if (line.starts_with(".")) sent += '.';
    sent.append(line).append("\r\n");
  }
  const std::size_t bodyLength = sent.size();
  sent += ".\r\n";

  // However the reads split it, no part of the response ends it before its end line has come.
  for (std::size_t n = 0; n < sent.size(); ++n) {
    std::string_view arrived = std::string_view(sent).substr(0, n);
    FUZZ_CHECK(net::FindMultiLineEnd(arrived) == net::DotTerminator::kNoEnd,
               "response taken as complete after \"%s\"", Printable(arrived).c_str());
  }
  FUZZ_CHECK(net::FindMultiLineEnd(sent) == sent.size(), "the end line was missed");

  // Fed in reads of the sizes the input's own bytes choose, the end is found at the same byte,
  // with whatever follows it in the last read left for the next reply.
  {
    const std::string stream = sent + "+OK next\r\n";
    net::DotTerminator terminator;
    std::size_t at = 0, taken = 0, choice = 0;
    while (at < stream.size() && !terminator.Ended()) {
      const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + (size ? data[choice++ % size] % 64 : 0));
      const std::size_t used = terminator.Feed(std::string_view(stream).substr(at, n));
      taken += used == net::DotTerminator::kNoEnd ? n : used;
      at += n;
    }
    FUZZ_CHECK(terminator.Ended() && taken == sent.size(), "fed in pieces, the response took %zu of %zu bytes",
               taken, sent.size());
  }

  std::string received = sent;
  net::CutEndMarker(received);
  FUZZ_CHECK(received.size() == bodyLength && std::string_view(received) == std::string_view(sent).substr(0, bodyLength),
             "cutting the end line left \"%s\"", Printable(received).c_str());
  net::UndoDotStuffing(received);
  FUZZ_CHECK(received == original, "the body came back changed: \"%s\"", Printable(received).c_str());

  // On raw bytes, the end test agrees with the rule itself.
  const bool ends = EndsWithEndLine(body);
  const std::size_t end = net::FindMultiLineEnd(body);
  FUZZ_CHECK(ends ? end != net::DotTerminator::kNoEnd : end == net::DotTerminator::kNoEnd || end < body.size(),
             "end test says %d after \"%s\"", !ends, Printable(body).c_str());
  return 0;
}
