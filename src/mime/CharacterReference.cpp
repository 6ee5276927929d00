/*
 * Decodes HTML character references: numeric ones by their value, named ones from a table of
 * twelve names, anything else left as written. DecodeCharacterReference handles one reference at
 * an "&" and returns how many bytes it took. DecodeAttributeValue walks a whole value, decoding
 * each reference and copying every other byte. All output is UTF-8 through text::AppendUtf8.
 */
#include "mime/CharacterReference.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/Utf8.h"

namespace mime {
namespace {

struct NamedReference {
  std::string_view name;
  std::uint32_t character;
  bool legacy;  // also read without its ";"
};

// Names match case-sensitively; none is a prefix of another, so the order of entries never changes
// which one matches.
constexpr std::array<NamedReference, 12> kNamed = {{{"amp", '&', true},
                                                    {"lt", '<', true},
                                                    {"gt", '>', true},
                                                    {"quot", '"', true},
                                                    {"apos", '\'', false},
                                                    {"nbsp", 0xA0, true},
                                                    {"copy", 0xA9, true},
                                                    {"reg", 0xAE, true},
                                                    {"euro", 0x20AC, false},
                                                    {"ndash", 0x2013, false},
                                                    {"mdash", 0x2014, false},
                                                    {"hellip", 0x2026, false}}};

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Code point 0 becomes U+FFFD here; every other value goes on as it is.
void AppendCharacter(std::string& out, std::uint32_t cp) { text::AppendUtf8(out, cp == 0 ? U'\uFFFD' : char32_t(cp)); }

// "&#x72;" at 0 reads the digits "72", takes the ";" and returns 6 for "r"; "&#;" has no digits
// and returns 0.
std::size_t DecodeNumeric(std::string_view html, std::size_t at, std::string& out) {
  std::size_t i = at + 2;
  bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
  if (hex) ++i;
  const std::size_t digitsAt = i;
  std::uint32_t cp = 0;
  // Every digit is taken, however many: the value stops growing past Unicode.
  for (int d; i < html.size() && (d = DigitValue(html[i], hex)) >= 0; ++i)
    cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + std::uint32_t(d), 0x110000);
  if (i == digitsAt) return 0;
  if (i < html.size() && html[i] == ';') ++i;
  AppendCharacter(out, cp);
  return i - at;
}

}  // namespace

std::size_t DecodeCharacterReference(std::string_view html, std::size_t at, std::string& out, ReferenceIn where) {
  // At least the "&" and one more byte are needed.
  if (at + 1 >= html.size() || html[at] != '&') return 0;
  if (html[at + 1] == '#') return DecodeNumeric(html, at, out);
  std::string_view rest = html.substr(at + 1);
  for (const NamedReference& ref : kNamed) {
    // rest is non-empty here, so front() is safe; it is a quick test before the full compare.
    if (ref.name.front() != rest.front() || !rest.starts_with(ref.name)) continue;
    std::size_t end = ref.name.size();
    // "&amp;" takes the name, the "&" and the ";": 3 + 2 = 5 bytes.
    if (end < rest.size() && rest[end] == ';') {
      AppendCharacter(out, ref.character);
      return end + 2;
    }
    if (!ref.legacy) continue;
    // In an attribute "&copy=2" is left alone and 0 returned; in text it becomes "©=2" with 5
    // bytes taken.
    if (where == ReferenceIn::AttributeValue && end < rest.size() && (IsAsciiAlnum(rest[end]) || rest[end] == '='))
      continue;
    AppendCharacter(out, ref.character);
    return end + 1;
  }
  return 0;
}

std::string DecodeAttributeValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    // When nothing is taken the "&" is copied as a byte and scanning goes on after it.
    std::size_t taken = raw[i] == '&' ? DecodeCharacterReference(raw, i, out, ReferenceIn::AttributeValue) : 0;
    if (taken == 0) out += raw[i++];
    i += taken;
  }
  return out;
}

}  // namespace mime
