#include "mime/Charset.h"

#include <gmime/gmime.h>

#include <cerrno>

#include "mime/GMimeSetup.h"
#include "text/Utf8.h"

namespace mime {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Valid UTF-8 with every invalid byte replaced and NULs dropped. Valid runs are copied whole: most
// text is valid throughout and costs one pass.
std::string CleanUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t run = 0;  // start of the valid run not yet copied
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80 && text[i] != '\0') {
      ++i;
      continue;
    }
    std::size_t n = text[i] == '\0' ? 0 : text::DecodeUtf8(text, i).length;
    if (n > 0) {
      i += n;
      continue;
    }
    out.append(text.substr(run, i - run));
    if (text[i] != '\0') out += kReplacement;
    run = ++i;
  }
  out.append(text.substr(run));
  return out;
}

bool IsUtf8Name(std::string_view charset) {
  std::string lower;
  for (char c : charset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view text) { return text::IsValidUtf8(text); }

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text)
    if (c != '\0') text::AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::size_t Utf8CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  // Back over continuation bytes to the start of the sequence the limit falls into.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

std::string ToUtf8(std::string_view bytes, std::string_view charset) {
  if (charset.empty() || IsUtf8Name(charset)) {
    // Mail that says nothing, says ASCII or is mislabelled as UTF-8 is most often Latin-1.
    if (!IsValidUtf8(bytes)) return Latin1ToUtf8(bytes);
    return bytes.find('\0') == std::string_view::npos ? std::string(bytes) : CleanUtf8(bytes);
  }
  EnsureGMime();
  std::string name(charset);
  iconv_t cd = g_mime_iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return IsValidUtf8(bytes) ? CleanUtf8(bytes) : Latin1ToUtf8(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, std::size_t(outPtr - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A byte the charset does not have, or a sequence cut off at the end: one replacement, on.
      out += kReplacement;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, std::size_t(outPtr - buffer));
  g_mime_iconv_close(cd);
  return CleanUtf8(out);
}

}  // namespace mime
