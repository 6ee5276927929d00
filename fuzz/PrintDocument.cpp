// Formatted printing: any message filled into an RTF print template reads back through our own RTF
// reader as the message's text (nothing from the mail acts as markup), and any bytes at all given
// to the reader end in a document or an error, never a crash, a hang or a document larger than
// its input allows.
#include <cstdint>
#include <sstream>

#include "FuzzSupport.h"
#include "kit/Clock.h"
#include "store/MailMessage.h"
#include "work/PrintTemplate.h"
#include "work/RtfReader.h"

namespace {

constexpr const char* kTemplate =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\info{\\title T}}\n"
    "\\pard\\plain @HEADERINFO:Subject@\\par\n"
    "$header\n"
    "\\pard\\plain\\f0\\fs20\n"
    "$Body\n"
    "}\n";

std::string Text(const work::RtfDocument& doc) {
  std::string out;
  for (const auto& p : doc.paragraphs) {
    for (const auto& r : p.runs) out += r.text;
    out += '\n';
  }
  return out;
}

bool PlainAscii(std::string_view s) {
  for (char c : s)
    if (c != '\n' && c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  if (in.Byte() & 1) {
    std::string_view rtf = in.Rest();
    work::RtfReadResult read = work::ReadRtf(rtf);
    std::size_t characters = 0;
    for (const auto& p : read.document.paragraphs)
      for (const auto& r : p.runs) characters += r.text.size();
    // A byte becomes at most a 4-byte character; "\u" words are longer than what they make.
    FUZZ_CHECK(characters <= 4 * rtf.size(), "%zu bytes of text from %zu of RTF", characters, rtf.size());
    FUZZ_CHECK(read.document.paragraphs.size() <= rtf.size(), "more paragraphs than input bytes");
    return 0;
  }
  store::MailMessage message = store::MailMessage::FromText(in.Rest());
  kit::VirtualClock clock(1'700'000'000);
  store::MacroContext words{&message, "user@example.org", 76, &clock};
  store::MacroState state;
  std::istringstream templ(kTemplate);
  std::string rtf = work::FillPrintTemplate(templ, message, words, work::PrintStyle::Rtf, state);
  work::RtfReadResult read = work::ReadRtf(rtf);
  FUZZ_CHECK(read.error == work::kRtfOk, "the filled template does not read back (error %d)", read.error);
  FUZZ_CHECK(read.document.title == "T", "the mail changed the document's title");
  if (PlainAscii(message.header) && PlainAscii(message.body)) {
    const std::string text = Text(read.document);
    FUZZ_CHECK(text.find(message.header + "\n" + message.body) != std::string::npos,
               "header and body do not read back as they are");
  }
  return 0;
}
