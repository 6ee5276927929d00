// Macro words of template lines, expanded against a received message: the result stays bounded even
// for words whose values hold words again, and text from the message never acts as a word.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "kit/Clock.h"
#include "store/AsciiCase.h"
#include "store/MacroWords.h"
#include "store/MailMessage.h"

namespace {

// Nothing but this value holds a "~": no word, date format or setting makes one.
constexpr const char* kSecret = "~secret~";

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (store::EqualsIgnoringCase(text.substr(i, word.size()), word)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A value that names itself twice doubles on every pass; another that only template text may read.
  ::setenv("OSTR_FUZZ_SELF", "@ENVIRONMENT:OSTR_FUZZ_SELF@@ENVIRONMENT:OSTR_FUZZ_SELF@", 1);
  ::setenv("OSTR_FUZZ_SECRET", kSecret, 1);
  ::setenv("TZ", "UTC", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  store::MacroState state;
  const std::uint8_t modes = in.Byte();
  state.caseMode = static_cast<store::MacroState::Case>(modes & 3);
  state.alignMode = static_cast<store::MacroState::Align>((modes >> 2) % 3);
  state.alignColumn = static_cast<int>(in.Byte()) * 20 - 400;
  const int wrapColumn = static_cast<int>(in.Byte()) - 10;
  std::string_view line = in.Part();
  std::string_view mail = in.Rest();

  store::MailMessage source = store::MailMessage::FromText(mail);
  kit::VirtualClock clock(1'700'000'000);
  store::MacroContext context{&source, "user@example.org", wrapColumn, &clock};
  store::MacroState copy = state;
  store::MacroLine expanded = store::ExpandMacroLine(line, context, state);
  const std::string& text = expanded.Text();

  // Each pass can grow the line only so far, and passes stop once it is long.
  FUZZ_CHECK(text.size() <= 2 * 1024 * 1024 + 64 * line.size(), "%zu characters from a line of %zu", text.size(),
             line.size());
  std::string plain(line);
  FUZZ_CHECK(store::ExpandMacroWords(plain, context, copy) == text, "the two forms of expansion differ");

  // Only the template may read the environment: a word in the mail is data.
  if (!ContainsIgnoringCase(line, "ENVIRONMENT") && line.find('~') == std::string_view::npos &&
      mail.find('~') == std::string_view::npos)
    FUZZ_CHECK(text.find('~') == std::string::npos, "text from the message was expanded as a word");
  for (std::size_t i = 0; i < text.size(); ++i)
    if (expanded.Origin(i) == store::TextOrigin::Mail)
      FUZZ_CHECK(expanded.IsLiteral(i), "mail text counts as template text");
  return 0;
}
