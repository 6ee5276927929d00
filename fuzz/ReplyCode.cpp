// SMTP and NNTP reply lines: the code at the start and the continuation mark.
#include <cstdint>

#include "FuzzSupport.h"
#include "net/ReplyCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  const int code = net::ParseReplyCode(line);
  FUZZ_CHECK(code >= 0, "code %d", code);
  const bool digitFirst = !line.empty() && line[0] >= '0' && line[0] <= '9';
  if (!digitFirst) FUZZ_CHECK(code == 0, "code %d from a line without a leading digit", code);
  // A three-digit reply reads as its number whatever follows it.
  if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' && line[1] <= '9' && line[2] >= '0' &&
      line[2] <= '9' && (line.size() == 3 || line[3] == ' ' || line[3] == '-'))
    FUZZ_CHECK(code == (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0'), "code %d", code);
  FUZZ_CHECK(net::IsContinuationLine(line) == (line.size() >= 4 && line[3] == '-'), "continuation mark");
  return 0;
}
