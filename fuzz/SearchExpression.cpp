// Search expressions of filters and text searches, evaluated over a received message: normalising
// is stable, a negated group is the opposite of the group, and the letter case of the body only
// matters to terms marked case-sensitive, in any script when the expression is UTF-8.
#include <cstdint>

#include "FuzzSupport.h"
#include "addressing/SearchExpression.h"
#include "store/AsciiCase.h"
#include "store/DecodedMessage.h"
#include "store/MailMessage.h"
#include "text/CaseFold.h"
#include "text/Utf8.h"

namespace {

// Every character of well-formed UTF-8 replaced by its case folding, other bytes kept.
std::string Folded(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    text::Utf8Sequence sequence = text::DecodeUtf8(bytes, i);
    if (sequence.length == 0) {
      out += bytes[i++];
    } else {
      text::AppendUtf8(out, text::SimpleCaseFold(sequence.character));
      i += sequence.length;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  std::string expression(in.Part().substr(0, 2000));
  store::MailMessage message = store::MailMessage::FromText(in.Rest());

  std::string normalised = expression;
  addressing::NormaliseExpression(normalised);
  std::string twice = normalised;
  addressing::NormaliseExpression(twice);
  FUZZ_CHECK(twice == normalised, "normalising again changes \"%s\"", normalised.c_str());

  const bool match = addressing::SearchMessage(message.header, message.body, normalised);
  // Mail that needs decoding is searched as a reader sees it, which its raw bytes are not.
  if (!store::NeedsDecoding(message))
    FUZZ_CHECK(addressing::MessageTextSearch(message, normalised) == match, "the message form differs");

  // Groups and quotes of the expression itself would change what the added group encloses.
  if (normalised.find_first_of("()\"") == std::string::npos) {
    FUZZ_CHECK(addressing::SearchMessage(message.header, message.body, "!(" + normalised + ")") == !match,
               "a negated group matches like the group: \"%s\"", normalised.c_str());
  }
  if (normalised.find('^') == std::string::npos) {
    std::string lower = message.body, upper = message.body;
    for (char& c : lower) c = store::AsciiLower(c);
    for (char& c : upper) c = store::AsciiUpper(c);
    FUZZ_CHECK(addressing::SearchMessage(message.header, lower, normalised) == match &&
                   addressing::SearchMessage(message.header, upper, normalised) == match,
               "the body's letter case matters to \"%s\"", normalised.c_str());
    // Only terms in an 8-bit character set compare bytes beyond ASCII as they are.
    if (text::IsValidUtf8(normalised))
      FUZZ_CHECK(addressing::SearchMessage(message.header, Folded(message.body), normalised) == match,
                 "the letter case of the body's UTF-8 matters to \"%s\"", normalised.c_str());
  }
  return 0;
}
