// The frame a later start of the program sends to the running one: a four-byte length, then text.
// The input is what a peer sends, cut into the pieces the socket delivers it in.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "desktop/Handoff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using State = desktop::HandoffReader::State;
  fuzzing::FuzzInput input(data, size);
  desktop::HandoffReader reader;
  std::string sent;
  while (!input.Empty()) {
    std::string_view piece = input.Part();
    sent.append(piece);
    reader.Feed(piece);
  }
  // The frame is complete exactly when the bytes sent are a header and as much text as it names,
  // the text is those bytes, and no length past the limit is ever accepted.
  std::size_t declared = 0;
  if (sent.size() >= 4)
    for (int i = 0; i < 4; ++i) declared = (declared << 8) | static_cast<unsigned char>(sent[std::size_t(i)]);
  const bool whole = sent.size() >= 4 && declared <= desktop::kMaxHandoffText && sent.size() == 4 + declared;
  FUZZ_CHECK((reader.Current() == State::Complete) == whole, "state %d for %zu bytes naming %zu",
             int(reader.Current()), sent.size(), declared);
  if (whole) FUZZ_CHECK(reader.Text() == sent.substr(4), "text differs from the bytes sent");
  FUZZ_CHECK(reader.Text().size() <= desktop::kMaxHandoffText, "text of %zu bytes held", reader.Text().size());

  // What the sender encodes reads back whole, however it is cut.
  const std::string text = sent.substr(0, desktop::kMaxHandoffText);
  const std::string frame = desktop::EncodeHandoff(text);
  desktop::HandoffReader again;
  const std::size_t step = 1 + (size % 7);
  for (std::size_t at = 0; at < frame.size(); at += step) again.Feed(std::string_view(frame).substr(at, step));
  FUZZ_CHECK(again.Current() == State::Complete && again.Text() == text, "encoded frame not read back");
  return 0;
}
