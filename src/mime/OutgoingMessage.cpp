#include "mime/OutgoingMessage.h"

#include <gmime/gmime.h>

#include <array>
#include <random>

#include "mime/Charset.h"
#include "mime/GMimeSetup.h"
#include "mime/HeaderText.h"

namespace mime {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool IsAddressField(std::string_view name) {
  static constexpr std::array<std::string_view, 8> names = {"from",     "to",     "cc",          "bcc",
                                                            "reply-to", "sender", "resent-from", "resent-to"};
  std::string lower = Lower(name);
  for (std::string_view n : names)
    if (lower == n) return true;
  return false;
}

// Folds a long field line at blanks so that lines stay near 78 characters (RFC 5322 section 2.2.3).
std::string Fold(std::string_view line) {
  constexpr std::size_t kWidth = 76;
  std::string out;
  std::size_t column = 0;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t blank = line.find(' ', pos + 1);
    if (blank == std::string_view::npos) blank = line.size();
    std::string_view word = line.substr(pos, blank - pos);  // with its leading blank, if any
    if (column > 0 && column + word.size() > kWidth && word.front() == ' ') {
      out += "\n";
      column = 0;
    }
    out.append(word);
    column += word.size();
    pos = blank;
  }
  return out;
}

std::string Encode(std::string_view bytes, GMimeContentEncoding encoding) {
  EnsureGMime();
  GMimeStream* memory = g_mime_stream_mem_new();
  GMimeStream* filtered = g_mime_stream_filter_new(memory);
  GMimeFilter* filter = g_mime_filter_basic_new(encoding, TRUE);
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
  g_object_unref(filter);
  g_mime_stream_write(filtered, bytes.data(), bytes.size());
  g_mime_stream_flush(filtered);
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  std::string out(reinterpret_cast<const char*>(array->data), array->len);
  g_object_unref(filtered);
  g_object_unref(memory);
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// A parameter value (RFC 2231 section 4 where it is not plain ASCII): `name="value"` or
// `name*=UTF-8''percent-encoded`.
std::string Parameter(std::string_view name, std::string_view value) {
  bool plain = IsAscii(value);
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '\\') plain = false;
  if (plain) return std::string(name) + "=\"" + std::string(value) + "\"";
  std::string utf8 = ToUtf8(value, "");
  std::string out = std::string(name) + "*=UTF-8''";
  static const char* hex = "0123456789ABCDEF";
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' || c == '-' ||
                c == '_' || c == '~';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

std::string NewBoundary() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string boundary = "=_ostrail_";
  for (int i = 0; i < 24; ++i) boundary += hex[random() & 15];
  return boundary;
}

bool FitsEightBit(std::string_view text) {
  std::size_t column = 0;
  for (char c : text) {
    if (c == '\0' || c == '\r') return false;
    column = c == '\n' ? 0 : column + 1;
    if (column > 998) return false;  // RFC 5321 section 4.5.3.1.6
  }
  return true;
}

bool DeclaresMime(std::string_view header) {
  std::string lower = "\n" + Lower(header);
  return lower.find("\nmime-version:") != std::string::npos || lower.find("\ncontent-type:") != std::string::npos ||
         lower.find("\ncontent-transfer-encoding:") != std::string::npos;
}

std::string EncodeHeader(std::string_view header) {
  return RewriteHeaderFields(header, [](std::string_view field, std::size_t colon, std::string& out) {
    if (colon == std::string_view::npos || IsAscii(field)) {
      out.append(field);
      return;
    }
    std::string_view value = field.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    out += EncodedField(field.substr(0, colon), value);
  });
}

}  // namespace

std::string EncodedField(std::string_view name, std::string_view value) {
  std::string encoded = IsAddressField(name) ? EncodeAddressList(value) : EncodeHeaderText(value);
  return Fold(std::string(name) + ": " + encoded);
}

std::string MediaTypeOf(std::string_view fileName) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types = {{
      {"pdf", "application/pdf"},  {"zip", "application/zip"},      {"gz", "application/gzip"},
      {"png", "image/png"},        {"jpg", "image/jpeg"},           {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"svg", "image/svg+xml"},        {"txt", "text/plain"},
      {"htm", "text/html"},        {"html", "text/html"},           {"csv", "text/csv"},
      {"ics", "text/calendar"},    {"doc", "application/msword"},   {"xml", "application/xml"},
      {"json", "application/json"}, {"mp3", "audio/mpeg"},          {"wav", "audio/wav"},
      {"mp4", "video/mp4"},        {"odt", "application/vnd.oasis.opendocument.text"},
  }};
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext = Lower(fileName.substr(dot + 1));
  for (const auto& [e, type] : types)
    if (ext == e) return std::string(type);
  return "application/octet-stream";
}

OutgoingMessage PrepareOutgoing(std::string_view header, std::string_view text,
                                const std::vector<OutgoingAttachment>& attachments, EightBit eightBit) {
  OutgoingMessage out;
  if (DeclaresMime(header)) {
    out.header.assign(header);
    out.body.assign(text);
    out.eightBit = !IsAscii(text) && eightBit == EightBit::Yes;
    return out;
  }
  out.header = EncodeHeader(header);
  if (IsAscii(text) && attachments.empty()) {
    out.body.assign(text);
    return out;
  }

  const char* charset = IsAscii(text) ? "us-ascii" : IsValidUtf8(text) ? "UTF-8" : "ISO-8859-1";
  std::string textHeader = std::string("Content-Type: text/plain; charset=") + charset + "\n";
  std::string textBody;
  if (IsAscii(text)) {
    textHeader += "Content-Transfer-Encoding: 7bit\n";
    textBody.assign(text);
  } else if (eightBit == EightBit::Yes && FitsEightBit(text)) {
    textHeader += "Content-Transfer-Encoding: 8bit\n";
    textBody.assign(text);
    out.eightBit = true;
  } else {
    textHeader += "Content-Transfer-Encoding: quoted-printable\n";
    textBody = Encode(text, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  }

  out.header += "MIME-Version: 1.0\n";
  if (attachments.empty()) {
    out.header += textHeader;
    out.body = std::move(textBody);
    return out;
  }
  std::string boundary;
  auto boundaryInUse = [&](const std::string& b) {
    if (textBody.find(b) != std::string::npos) return true;
    for (const OutgoingAttachment& a : attachments)
      if (a.kind == OutgoingAttachment::Kind::Message && a.bytes.find(b) != std::string::npos) return true;
    return false;
  };
  do boundary = NewBoundary();
  while (boundaryInUse(boundary));
  out.header += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n";
  out.body = "This is a message in MIME format.\n\n--" + boundary + "\n" + textHeader + "\n" + textBody;
  // The line end before a boundary belongs to the boundary (RFC 2046 section 5.1.1): one more keeps
  // the text's own last line end.
  if (!textBody.empty() && textBody.back() == '\n') out.body += '\n';
  if (!out.body.empty() && out.body.back() != '\n') out.body += '\n';
  for (const OutgoingAttachment& a : attachments) {
    out.body += "--" + boundary + "\n";
    if (a.kind == OutgoingAttachment::Kind::Message) {
      bool ascii = IsAscii(a.bytes);
      if (FitsEightBit(a.bytes) && (ascii || eightBit == EightBit::Yes)) {
        out.body += "Content-Type: message/rfc822\n";
        out.body += ascii ? "Content-Transfer-Encoding: 7bit\n\n" : "Content-Transfer-Encoding: 8bit\n\n";
        out.eightBit = out.eightBit || !ascii;
        out.body += a.bytes;
        // As for the text: the line end before the boundary is the boundary's own.
        out.body += '\n';
        continue;
      }
      out.body += "Content-Type: application/octet-stream; name=\"forwarded.eml\"\n";
      out.body += "Content-Disposition: attachment; filename=\"forwarded.eml\"\n";
      out.body += "Content-Transfer-Encoding: base64\n\n";
      out.body += Encode(a.bytes, GMIME_CONTENT_ENCODING_BASE64);
      continue;
    }
    out.body += Fold("Content-Type: " + MediaTypeOf(a.name) + "; " + Parameter("name", a.name)) + "\n";
    out.body += Fold("Content-Disposition: attachment; " + Parameter("filename", a.name)) + "\n";
    out.body += "Content-Transfer-Encoding: base64\n\n";
    out.body += Encode(a.bytes, GMIME_CONTENT_ENCODING_BASE64);
  }
  out.body += "--" + boundary + "--\n";
  return out;
}

}  // namespace mime
