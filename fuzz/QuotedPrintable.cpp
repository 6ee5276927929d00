// Quoted-printable bodies: any text decodes to no more than it was, and any bytes encoded the way
// senders encode them (upper or lower case digits, soft breaks ending in LF or CR LF) decode back.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/MailMessage.h"
#include "store/QuotedPrintable.h"

namespace {

std::string Encode(std::string_view bytes, std::uint8_t style) {
  const char* digits = (style & 1) ? "0123456789abcdef" : "0123456789ABCDEF";
  const char* softBreak = (style & 2) ? "=\r\n" : "=\n";
  std::string out;
  std::size_t column = 0;
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += '\n';
      column = 0;
      continue;
    }
    if (column >= 72) {
      out += softBreak;
      column = 0;
    }
    if (u >= 33 && u <= 126 && c != '=') {
      out += c;
      ++column;
    } else {
      out += '=';
      out += digits[u >> 4];
      out += digits[u & 15];
      column += 3;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t style = in.Byte();
  std::string_view text = in.Rest();

  std::string decoded = store::DecodeQuotedPrintableText(text);
  FUZZ_CHECK(decoded.size() <= text.size(), "%zu bytes decoded to %zu", text.size(), decoded.size());
  if (text.find('=') == std::string_view::npos)
    FUZZ_CHECK(decoded == text, "a text without \"=\" changed");

  std::string expected;
  for (char c : text)
    if (c != '\r') expected += c;
  std::string roundTrip = store::DecodeQuotedPrintableText(Encode(text, style));
  FUZZ_CHECK(roundTrip == expected, "encoded bytes do not decode back");

  // The message form decodes only what its header declares.
  store::MailMessage plain("Subject: x\n", std::string(text));
  FUZZ_CHECK(store::DecodeQuotedPrintable(plain, store::DecodeMode::IfDeclared) == 0 && plain.body == text,
             "an undeclared body was decoded");
  store::MailMessage declared(
      "Content-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: quoted-printable\n",
      Encode(text, style));
  FUZZ_CHECK(store::DecodeQuotedPrintable(declared, store::DecodeMode::IfDeclared) == 1 && declared.body == expected,
             "a declared body did not decode back");
  return 0;
}
