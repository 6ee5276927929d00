#include "store/DecodedMessage.h"

#include "mime/HeaderText.h"
#include "mime/MimeMessage.h"
#include "mime/PartText.h"
#include "store/AsciiCase.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace store {
namespace {

bool Contains(std::string_view text, std::string_view lowerWord) {
  if (lowerWord.size() > text.size()) return false;
  for (std::size_t i = 0; i + lowerWord.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < lowerWord.size() && AsciiLower(text[i + k]) == lowerWord[k]) ++k;
    if (k == lowerWord.size()) return true;
  }
  return false;
}

// The body is no plain text as it stands: parts, a transfer encoding still in place, or HTML.
bool BodyNeedsDecoding(const MailMessage& message) {
  std::string field;
  if (FindHeaderField(message.header, "Content-Type:", field) >= 0 &&
      (Contains(field, "multipart/") || Contains(field, "text/html") ||
       (Contains(field, "charset") && !Contains(field, "us-ascii") && !Contains(field, "utf-8") &&
        !Contains(field, "iso-8859-1"))))
    return true;
  // A quoted-printable body read from its file is decoded already.
  if (message.wasDecoded) return false;
  return FindHeaderField(message.header, "Content-Transfer-Encoding:", field) >= 0 &&
         (Contains(field, "base64") || Contains(field, "quoted-printable"));
}

std::string DecodeHeader(std::string_view header) {
  return mime::RewriteHeaderFields(header, [](std::string_view field, std::size_t colon, std::string& out) {
    if (colon == std::string_view::npos || field.find("=?") == std::string_view::npos) {
      out.append(field);
      return;
    }
    out.append(field.substr(0, colon + 1));
    out += ' ';
    out += mime::DecodeHeaderText(field.substr(colon + 1));
  });
}

// The text of a body that BodyNeedsDecoding: one text part, as most mail with a transfer encoding
// is, needs no part tree.
std::string DecodedBody(const MailMessage& message) {
  // A Content-Type field longer than this is read by the full parser rather than cut, which could
  // lose its charset or boundary.
  constexpr std::size_t kTypeCapacity = 4096;
  std::string type, encoding;
  bool typeWhole = true;
  if (FindHeaderField(message.header, "Content-Type:", type, kTypeCapacity) >= 0) {
    typeWhole = type.size() < kTypeCapacity;
    type.erase(0, 13);
  }
  if (!message.wasDecoded && FindHeaderField(message.header, "Content-Transfer-Encoding:", encoding) >= 0)
    encoding.erase(0, 26);
  std::size_t start = encoding.find_first_not_of(" \t");
  encoding.erase(0, start == std::string::npos ? encoding.size() : start);
  if (typeWhole) {
    if (std::optional<std::string> text = mime::SinglePartText(type, encoding, message.body)) return *text;
    // A quoted-printable body read from its file is no multipart any more.
    if (!message.wasDecoded)
      if (std::optional<std::string> text = mime::SimpleMultipartText(type, message.body)) return *text;
  }
  std::string text;
  text.reserve(message.header.size() + 1 + message.body.size());
  text = message.header;
  text += '\n';
  text += message.body;
  return mime::MimeMessage::Parse(text, mime::MimeMessage::Detail::TextOnly).PlainText();
}

}  // namespace

bool NeedsDecoding(const MailMessage& message) {
  return message.header.find("=?") != std::string::npos || BodyNeedsDecoding(message);
}

std::optional<DecodedMessage> DecodeForSearch(const MailMessage& message) {
  const bool encodedWords = message.header.find("=?") != std::string::npos;
  const bool bodyNeedsDecoding = BodyNeedsDecoding(message);
  if (!encodedWords && !bodyNeedsDecoding) return std::nullopt;
  DecodedMessage decoded;
  decoded.header = encodedWords ? DecodeHeader(message.header) : message.header;
  decoded.body = bodyNeedsDecoding ? DecodedBody(message) : message.body;
  return decoded;
}

std::string QuotableText(const MailMessage& message) {
  return BodyNeedsDecoding(message) ? DecodedBody(message) : message.body;
}

}  // namespace store
