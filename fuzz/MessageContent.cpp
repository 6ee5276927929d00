// What the delivery agent writes for a message: CR LF line ends only, one lone LF at the end, the
// text itself unchanged up to a Ctrl-Z that starts a line, however the input arrives in pieces.
#include <cstdint>

#include "FuzzSupport.h"
#include "lda/MessageContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t step = in.Byte();
  std::string_view input = in.Rest();
  const std::string whole = lda::ConvertMessageText(input);

  FUZZ_CHECK(!whole.empty() && whole.back() == '\n', "no closing LF");
  for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
    if (whole[i] == '\r') FUZZ_CHECK(whole[i + 1] == '\n', "a CR without its LF at %zu", i);
    if (whole[i] == '\n') FUZZ_CHECK(i > 0 && whole[i - 1] == '\r', "a bare LF at %zu", i);
  }
  FUZZ_CHECK(whole.size() == 1 || whole.ends_with("\r\n\n"), "the last line is not ended before the closing LF");

  // The text is the input's, line ends aside, up to a Ctrl-Z at the start of a line.
  std::string expected, got;
  bool lineStart = true;
  for (char c : input) {
    if (lineStart && c == '\x1a') break;
    lineStart = c == '\n';
    if (c != '\r' && c != '\n') expected += c;
  }
  for (char c : whole)
    if (c != '\r' && c != '\n') got += c;
  FUZZ_CHECK(got == expected, "the text changed");

  // Pieces of any size give the same file.
  lda::MessageContentFilter filter;
  std::string pieces;
  const std::size_t length = step % 7 + 1;
  for (std::size_t at = 0; at < input.size(); at += length)
    if (!filter.Feed(input.substr(at, length), pieces)) break;
  filter.Finish(pieces);
  FUZZ_CHECK(pieces == whole, "reading in pieces of %zu gives another file", length);
  return 0;
}
