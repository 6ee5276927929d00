/*
 * Extracts a message's readable text quickly, without building a GMime part tree, for the two
 * shapes it can handle: a flat multipart/alternative or multipart/mixed body, and a single
 * text/plain body. SimpleMultipartText cuts the body at its delimiter lines, reads each part's
 * header with ReadLeaf, and keeps one version for alternative or every text part for mixed. It
 * then undoes the transfer encoding with DecodeTransfer, converts the result to UTF-8, and turns
 * HTML into text. Both functions return none whenever the input falls outside what they read,
 * leaving it to the full parser.
 */
#include "mime/PartText.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <vector>

#include "mime/AsciiCase.h"
#include "mime/Charset.h"
#include "mime/HtmlText.h"
#include "mime/GMimeSetup.h"
#include "mime/MimeMessage.h"

namespace mime {
namespace {

// The comparison lowers only the line's characters, so `lowerName` must already be lower case;
// "Content-Type: x" matches "content-type:".
bool StartsWithName(std::string_view line, std::string_view lowerName) {
  if (line.size() < lowerName.size()) return false;
  for (std::size_t i = 0; i < lowerName.size(); ++i)
    if (LowerAscii(line[i]) != lowerName[i]) return false;
  return true;
}

struct ParsedType {
  bool plain = false, html = false, enriched = false, multipart = false, named = false;
  std::string charset, boundary;
};

// None when GMime cannot parse the value; the parsed object is released here, so only the copied
// strings remain.
std::optional<ParsedType> ParseType(std::string_view value) {
  GMimeContentType* type = g_mime_content_type_parse(nullptr, std::string(value).c_str());
  if (!type) return std::nullopt;
  ParsedType t;
  t.plain = g_mime_content_type_is_type(type, "text", "plain");
  t.html = g_mime_content_type_is_type(type, "text", "html");
  t.enriched = g_mime_content_type_is_type(type, "text", "enriched");
  t.multipart = g_mime_content_type_is_type(type, "multipart", "*") || g_mime_content_type_is_type(type, "message", "*");
  t.named = g_mime_content_type_get_parameter(type, "name") != nullptr;
  if (const char* c = g_mime_content_type_get_parameter(type, "charset")) t.charset = c;
  if (const char* b = g_mime_content_type_get_parameter(type, "boundary")) t.boundary = b;
  g_object_unref(type);
  return t;
}

// Only base64, quoted-printable and uuencode are decoded; 7bit, 8bit, an empty name or an unknown
// name give the body back unchanged.
std::string DecodeTransfer(std::string_view encodingName, std::string_view body) {
  std::string name(encodingName);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  GMimeContentEncoding encoding = g_mime_content_encoding_from_string(name.c_str());
  if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
      encoding != GMIME_CONTENT_ENCODING_UUENCODE)
    return std::string(body);
  GMimeEncoding state;
  g_mime_encoding_init_decode(&state, encoding);
  // The whole body is decoded in one flush into a buffer sized by outlen plus slack, then shrunk
  // to the count flush returns.
  std::string decoded(g_mime_encoding_outlen(&state, body.size()) + 16, '\0');
  decoded.resize(g_mime_encoding_flush(&state, body.data(), body.size(), decoded.data()));
  return decoded;
}

// One leaf part of a multipart body: its header fields that matter here, and its content.
struct Leaf {
  std::optional<ParsedType> type;  // none: no Content-Type, which is text/plain
  std::string encoding;
  std::string_view content;
  // A part without Content-Type counts as plain text; a text part that carries a name parameter is
  // treated as an attachment.
  bool IsText() const { return !type || ((type->plain || type->enriched || type->html) && !type->named); }
  bool IsPlain() const { return !type || (type->plain && !type->named); }
  bool IsHtml() const { return type && type->html && !type->named; }
};

// Reads a part's header; none when it holds a field this reading leaves to the full parser.
std::optional<Leaf> ReadLeaf(std::string_view part) {
  Leaf leaf;
  std::size_t pos = 0;
  std::string contentType;
  for (;;) {
    // The part ended without the empty line that closes its header.
    if (pos >= part.size()) return std::nullopt;  // no empty line after the header
    std::size_t end = part.find('\n', pos);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = part.substr(pos, end - pos);
    if (line.empty()) {
      leaf.content = part.substr(end + 1);
      break;
    }
    // A line that is no field may start the content for the full parser.
    std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    // Field names must be printable ASCII without blanks, so "Subject :" sends the part back.
    for (std::size_t i = 0; i < colon; ++i)
      if (static_cast<unsigned char>(line[i]) <= 32 || static_cast<unsigned char>(line[i]) >= 127) return std::nullopt;
    // Folded fields, dispositions and other content fields are rare in text parts; the full parser
    // reads them.
    if (part.size() > end + 1 && (part[end + 1] == ' ' || part[end + 1] == '\t')) return std::nullopt;
    if (StartsWithName(line, "content-type:")) {
      // A second Content-Type field, or an empty value, is left to the full parser.
      if (!contentType.empty()) return std::nullopt;
      // 13 is the length of "content-type:"; the value keeps its leading blank.
      contentType = line.substr(13);
      if (contentType.empty()) return std::nullopt;
    } else if (StartsWithName(line, "content-transfer-encoding:")) {
      // 26 is the length of "content-transfer-encoding:"; DecodeTransfer trims the blanks.
      leaf.encoding = line.substr(26);
    } else if (StartsWithName(line, "content-")) {
      return std::nullopt;
    }
    pos = end + 1;
  }
  if (!contentType.empty()) {
    leaf.type = ParseType(contentType);
    if (!leaf.type || leaf.type->multipart) return std::nullopt;
  }
  return leaf;
}

}  // namespace

std::optional<std::string> SimpleMultipartText(std::string_view contentType, std::string_view body) {
  EnsureGMime();
  // Rejecting any CR means every line can be split on LF alone.
  if (body.size() > kMaxTextBytes || body.find('\r') != std::string_view::npos) return std::nullopt;
  GMimeContentType* type = g_mime_content_type_parse(nullptr, std::string(contentType).c_str());
  if (!type) return std::nullopt;
  const bool alternative = g_mime_content_type_is_type(type, "multipart", "alternative");
  const bool mixed = g_mime_content_type_is_type(type, "multipart", "mixed");
  const char* boundaryValue = g_mime_content_type_get_parameter(type, "boundary");
  std::string boundary = boundaryValue ? std::string("--") + boundaryValue : std::string();
  g_object_unref(type);
  // A size of 2 or less means there is no boundary parameter, or it is empty.
  if ((!alternative && !mixed) || boundary.size() <= 2) return std::nullopt;

  // The parts: what lies between one delimiter line and the next, without the line end that belongs
  // to the delimiter. Any other line that begins with the delimiter is left to the full parser.
  std::vector<std::string_view> parts;
  bool closed = false;
  std::size_t partStart = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t end = body.find('\n', pos);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(pos, end - pos);
    // With boundary "b", "--b" starts a part and "--b--" closes the body; "--bx" or "--b " returns
    // none.
    if (line.size() >= boundary.size() && line.compare(0, boundary.size(), boundary) == 0) {
      std::string_view rest = line.substr(boundary.size());
      if (rest != "" && rest != "--") return std::nullopt;
      // More parts than the full parser reads: it reads them, and says the message is incomplete.
      if (parts.size() >= kMaxParts) return std::nullopt;
      // Ends the part at pos - 1, so the LF before the delimiter is excluded; two adjacent
      // delimiter lines give an empty part. The preamble is skipped because partStart is still
      // npos.
      if (partStart != std::string_view::npos) parts.push_back(body.substr(partStart, pos > partStart ? pos - 1 - partStart : 0));
      if (rest == "--") {
        closed = true;
        break;
      }
      partStart = end + 1;
    }
    pos = end + 1;
  }
  // A missing close delimiter returns none; anything after "--b--" is ignored.
  if (!closed || parts.empty()) return std::nullopt;

  std::vector<Leaf> leaves;
  for (std::string_view part : parts) {
    std::optional<Leaf> leaf = ReadLeaf(part);
    if (!leaf) return std::nullopt;
    leaves.push_back(std::move(*leaf));
  }
  if (alternative) {
    // The plain version where there is one, else the HTML one, else the last.
    const Leaf* chosen = nullptr;
    for (const Leaf& l : leaves)
      if (!chosen && l.IsPlain()) chosen = &l;
    for (const Leaf& l : leaves)
      if (!chosen && l.IsHtml()) chosen = &l;
    if (!chosen) chosen = &leaves.back();
    // The chosen leaf is copied first because assign would destroy what `chosen` points to.
    Leaf one = *chosen;
    leaves.assign(1, one);
  }
  std::string text;
  bool first = true;
  // For mixed, text parts are joined by one LF and other parts are skipped; if no part is text,
  // the result is an empty string, not none.
  for (const Leaf& leaf : leaves) {
    if (!leaf.IsText()) continue;
    if (!first) text += '\n';
    first = false;
    std::string utf8 = ToUtf8(DecodeTransfer(leaf.encoding, leaf.content), leaf.type ? leaf.type->charset : "");
    text += leaf.IsHtml() ? HtmlToText(utf8) : utf8;
  }
  return text;
}

std::optional<std::string> SinglePartText(std::string_view contentType, std::string_view transferEncoding,
                                          std::string_view body) {
  EnsureGMime();
  std::string charset;
  // An empty Content-Type means text/plain, as for mail that is not MIME.
  if (!contentType.empty()) {
    GMimeContentType* type = g_mime_content_type_parse(nullptr, std::string(contentType).c_str());
    if (!type) return std::nullopt;
    const bool plain = g_mime_content_type_is_type(type, "text", "plain");
    const char* declared = g_mime_content_type_get_parameter(type, "charset");
    if (declared) charset = declared;
    g_object_unref(type);
    // Any other type, including text/html, returns none.
    if (!plain) return std::nullopt;
  }
  std::string decoded = DecodeTransfer(transferEncoding, body);
  // The cut counts decoded bytes before charset conversion, so the UTF-8 result can be longer than
  // kMaxTextBytes.
  decoded.resize(std::min(decoded.size(), kMaxTextBytes));
  return ToUtf8(decoded, charset);
}

}  // namespace mime
