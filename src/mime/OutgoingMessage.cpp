#include "mime/OutgoingMessage.h"

#include <gmime/gmime.h>

#include <array>
#include <random>
#include <vector>

#include "mime/Charset.h"
#include "mime/AsciiCase.h"
#include "mime/GMimeSetup.h"
#include "mime/HeaderText.h"

namespace mime {
namespace {

bool IsAddressField(std::string_view name) {
  static constexpr std::array<std::string_view, 8> names = {"from",     "to",     "cc",          "bcc",
                                                            "reply-to", "sender", "resent-from", "resent-to"};
  std::string lower = LowerAscii(name);
  for (std::string_view n : names)
    if (lower == n) return true;
  return false;
}

// Lines are kept near 78 characters (RFC 5322 section 2.2.3).
constexpr std::size_t kLineWidth = 76;

// Folds a long field line at blanks.
std::string Fold(std::string_view line) {
  std::string out;
  std::size_t column = 0;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t blank = line.find(' ', pos + 1);
    if (blank == std::string_view::npos) blank = line.size();
    std::string_view word = line.substr(pos, blank - pos);  // with its leading blank, if any
    if (column > 0 && column + word.size() > kLineWidth && word.front() == ' ') {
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

// Whether a value can go out as a quoted string as it is: printable ASCII that needs no escape.
bool IsPlainValue(std::string_view value) {
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127 || c == '"' || c == '\\') return false;
  }
  return true;
}

// The value's UTF-8 bytes percent-encoded (RFC 2231 section 4), one string per character, so that
// a value cut into sections never splits an escape or a character and every section is text that
// a reader can decode on its own.
std::vector<std::string> EncodedCharacters(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::vector<std::string> out;
  for (char c : ToUtf8(value, "")) {
    auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' || c == '-' ||
                c == '_' || c == '~';
    if (keep) {
      out.back() += c;
    } else {
      out.back() += '%';
      out.back() += hex[u >> 4];
      out.back() += hex[u & 15];
    }
  }
  return out;
}

// A parameter as the sections it is written in, each short enough for a line of its own with its
// leading blank and the ';' that may follow. A value that fits goes as one `name="value"`, or
// `name*=UTF-8''percent-encoded` where it is not plain; a longer one as RFC 2231 section 3
// continuations, `name*0="..."; name*1="..."` or `name*0*=UTF-8''...; name*1*=...`, because one
// long parameter can break the 998-octet line limit and a fold inside a value is not undone by
// every reader.
std::vector<std::string> ParameterSections(std::string_view name, std::string_view value) {
  constexpr std::size_t kRoom = kLineWidth - 2;
  const std::string n(name);
  std::vector<std::string> sections;
  if (IsPlainValue(value)) {
    std::string whole = n + "=\"" + std::string(value) + "\"";
    if (whole.size() <= kRoom) return {whole};
    for (std::size_t pos = 0; pos < value.size();) {
      std::string head = n + "*" + std::to_string(sections.size()) + "=\"";
      std::size_t take = std::min(kRoom - head.size() - 1, value.size() - pos);
      sections.push_back(head + std::string(value.substr(pos, take)) + "\"");
      pos += take;
    }
    return sections;
  }
  std::vector<std::string> characters = EncodedCharacters(value);
  std::string whole = n + "*=UTF-8''";
  for (const std::string& c : characters) whole += c;
  if (whole.size() <= kRoom) return {whole};
  std::string section = n + "*0*=UTF-8''";
  std::size_t headSize = section.size();
  for (const std::string& c : characters) {
    if (section.size() + c.size() > kRoom && section.size() > headSize) {
      sections.push_back(std::move(section));
      section = n + "*" + std::to_string(sections.size()) + "*=";
      headSize = section.size();
    }
    section += c;
  }
  sections.push_back(std::move(section));
  return sections;
}

// A field with one parameter, e.g. `Content-Disposition: attachment; filename=...`; a section that
// does not fit on the line goes on a line of its own.
std::string ParameterField(std::string_view head, std::string_view name, std::string_view value) {
  std::vector<std::string> sections = ParameterSections(name, value);
  std::string out(head);
  std::size_t column = out.size();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    out += ';';
    ++column;
    std::size_t after = i + 1 < sections.size() ? 1 : 0;
    if (column + 1 + sections[i].size() + after > kLineWidth) {
      out += '\n';
      column = 0;
    }
    out += ' ';
    out += sections[i];
    column += 1 + sections[i].size();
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
  std::string lower = "\n" + LowerAscii(header);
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
  std::string ext = LowerAscii(fileName.substr(dot + 1));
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
    out.body += ParameterField("Content-Type: " + MediaTypeOf(a.name), "name", a.name) + "\n";
    out.body += ParameterField("Content-Disposition: attachment", "filename", a.name) + "\n";
    out.body += "Content-Transfer-Encoding: base64\n\n";
    out.body += Encode(a.bytes, GMIME_CONTENT_ENCODING_BASE64);
  }
  out.body += "--" + boundary + "--\n";
  return out;
}

}  // namespace mime
