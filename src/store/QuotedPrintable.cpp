#include "store/QuotedPrintable.h"

#include "store/AsciiCase.h"
#include "store/CodePages.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace store {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool DeclaresQuotedPrintableLatin1(MailMessage& message) {
  std::string type, encoding;
  if (!GetHeaderValue(message, "Content-Type", type)) return false;
  for (char& c : type) c = AsciiUpper(c);
  if (type.find("TEXT/PLAIN") == std::string::npos || type.find("ISO-8859-1") == std::string::npos) return false;
  if (!GetHeaderValue(message, "Content-Transfer-Encoding", encoding)) return false;
  return EqualsIgnoringCase(encoding, "quoted-printable");
}

}  // namespace

std::string DecodeQuotedPrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, eq - i));
    i = eq + 1;
    if (i >= text.size()) {
      out.push_back('=');  // a lone "=" at the very end stays as it is
      break;
    }
    char next = text[i];
    if (next == '=') {
      out.push_back('=');
      ++i;
    } else if (next == '\n') {
      ++i;
    } else if (next == '\r') {
      // A soft break before CR LF takes the whole line end, not only the CR.
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else if (i + 1 >= text.size()) {
      out.push_back('=');  // too short for a byte: keep the text as it came
      out.push_back(next);
      ++i;
    } else {
      char byte = static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
      if (byte != '\r') out.push_back(byte);
      i += 2;
    }
  }
  return out;
}

int DecodeQuotedPrintable(MailMessage& message, DecodeMode mode) {
  if (mode == DecodeMode::IfDeclared && !DeclaresQuotedPrintableLatin1(message)) return 0;
  message.body = DecodeQuotedPrintableText(message.body);
  // The decoded bytes are ISO 8859-1; the program's own text is in that page too, so this changes
  // nothing here, but keeps the body right should the process page ever differ.
  ConvertCodePage(message.body, 819, kProcessCodePage);
  message.wasDecoded = true;
  return 1;
}

}  // namespace store
