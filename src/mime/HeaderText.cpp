#include "mime/HeaderText.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <optional>

#include "mime/Charset.h"
#include "mime/GMimeSetup.h"

namespace mime {
namespace {

// One line: every line break with the blanks after it becomes one blank (RFC 5322 unfolding), NULs
// go.
std::string Unfold(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\0') continue;
    if (c == '\r' || c == '\n') {
      while (i + 1 < value.size() && (value[i + 1] == '\r' || value[i + 1] == '\n')) ++i;
      if (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t')) {
        while (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t')) ++i;
      }
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

std::string Take(char* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

bool NeedsHeaderDecoding(std::string_view value) { return value.find("=?") != std::string_view::npos || !IsAscii(value); }

namespace {

struct EncodedWord {
  std::size_t end = 0;  // past "?="
  std::string charset;
  std::string bytes;  // the payload decoded, still in its charset
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;  // padding and stray bytes
    buffer = (buffer << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// An encoded word (RFC 2047 section 2) beginning at value[at], which is "=?".
std::optional<EncodedWord> ReadEncodedWord(std::string_view value, std::size_t at) {
  // Words are at most 75 characters (RFC 2047 section 2); longer ones are allowed for lenience, but
  // the search for the end stays short, so that a line of unfinished words is read in linear time.
  constexpr std::size_t kLongestWord = 1000;
  value = value.substr(0, at + kLongestWord);
  std::size_t q1 = value.find('?', at + 2);
  if (q1 == std::string_view::npos || q1 - at > 66 || q1 + 3 >= value.size() || value[q1 + 2] != '?')
    return std::nullopt;
  char encoding = value[q1 + 1];
  if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return std::nullopt;
  std::size_t close = value.find("?=", q1 + 3);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view charset = value.substr(at + 2, q1 - at - 2);
  std::string_view payload = value.substr(q1 + 3, close - q1 - 3);
  if (charset.empty() || charset.find_first_of(" \t") != std::string_view::npos ||
      payload.find_first_of(" \t") != std::string_view::npos)
    return std::nullopt;
  EncodedWord word;
  word.end = close + 2;
  word.charset.assign(charset.substr(0, charset.find('*')));  // RFC 2231 language suffix
  if (encoding == 'B' || encoding == 'b') {
    word.bytes = DecodeBase64(payload);
  } else {
    for (std::size_t i = 0; i < payload.size(); ++i) {
      char c = payload[i];
      if (c == '_') {
        word.bytes += ' ';
      } else if (c == '=' && i + 2 < payload.size() && HexValue(payload[i + 1]) >= 0 && HexValue(payload[i + 2]) >= 0) {
        word.bytes += static_cast<char>(HexValue(payload[i + 1]) * 16 + HexValue(payload[i + 2]));
        i += 2;
      } else {
        word.bytes += c;
      }
    }
  }
  return word;
}

}  // namespace

std::string DecodeHeaderText(std::string_view value) {
  std::string line = Unfold(value);
  std::string out;
  if (NeedsHeaderDecoding(line)) {
    // Adjacent words of one charset are joined as bytes before conversion: senders split a
    // character between two words, and pad each base64 word on its own.
    std::string pendingCharset, pendingBytes, raw;
    auto flushWords = [&] {
      if (!pendingBytes.empty()) out += ToUtf8(pendingBytes, pendingCharset);
      pendingBytes.clear();
      pendingCharset.clear();
    };
    auto flushRaw = [&] {
      if (!raw.empty()) out += ToUtf8(raw, "");
      raw.clear();
    };
    std::size_t i = 0;
    while (i < line.size()) {
      if (line.compare(i, 2, "=?") == 0) {
        if (auto word = ReadEncodedWord(line, i)) {
          // Blanks between two encoded words are no part of the text (RFC 2047 section 6.2).
          if (!pendingBytes.empty() && raw.find_first_not_of(" \t") == std::string::npos) {
            raw.clear();
            if (word->charset != pendingCharset) flushWords();
          } else {
            flushWords();
            flushRaw();
          }
          pendingCharset = word->charset;
          pendingBytes += word->bytes;
          i = word->end;
          continue;
        }
      }
      raw += line[i];
      ++i;
    }
    flushWords();
    flushRaw();
  } else {
    out = std::move(line);
  }
  // An encoded word may carry a line break, a tab or a NUL; none belongs in one header line.
  std::string clean;
  clean.reserve(out.size());
  for (char c : out) {
    if (c == '\0') continue;
    clean += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = clean.find_last_not_of(' ');
  return clean.substr(first, last - first + 1);
}

std::string EncodeHeaderText(std::string_view utf8) {
  std::string line = Unfold(utf8);
  if (IsAscii(line)) return line;
  EnsureGMime();
  return Take(g_mime_utils_header_encode_text(nullptr, ToUtf8(line, "UTF-8").c_str(), "UTF-8"));
}

std::string EncodeAddressList(std::string_view utf8) {
  std::string line = Unfold(utf8);
  if (IsAscii(line)) return line;
  EnsureGMime();
  std::string text = ToUtf8(line, "UTF-8");
  InternetAddressList* list = internet_address_list_parse(nullptr, text.c_str());
  if (!list || internet_address_list_length(list) == 0) {
    if (list) g_object_unref(list);
    return EncodeHeaderText(text);
  }
  std::string encoded = Take(internet_address_list_to_string(list, nullptr, TRUE));
  g_object_unref(list);
  // The display line must not lose a recipient that the parser could not make sense of: then the
  // text goes as it is (8-bit) rather than shortened.
  auto ats = [](std::string_view s) { return std::count(s.begin(), s.end(), '@'); };
  if (ats(encoded) != ats(text)) return text;
  return encoded;
}

std::string RewriteHeaderFields(std::string_view header,
                                const std::function<void(std::string_view, std::size_t, std::string&)>& rewrite) {
  std::string out;
  out.reserve(header.size());
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find('\n', pos);
    while (end != std::string_view::npos && end + 1 < header.size() &&
           (header[end + 1] == ' ' || header[end + 1] == '\t'))
      end = header.find('\n', end + 1);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view field = header.substr(pos, end - pos);
    rewrite(field, field.find(':'), out);
    out += '\n';
    pos = end + 1;
  }
  return out;
}

}  // namespace mime
