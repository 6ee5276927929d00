/*
 * Decodes, encodes and checks UTF-8 by bit patterns. DecodeUtf8 is the one strict decoder:
 * IsValidUtf8, and through it AsUtf8, build on it. CutUtf8TailLength looks only at lead and
 * continuation bits.
 */
#include "text/Utf8.h"

#include <cstdint>

namespace text {
namespace {

// The number of continuation bytes a lead byte announces, or -1 for a byte that cannot lead.
int ContinuationCount(unsigned char c) {
  if (c < 0x80) return 0;
  if ((c & 0xE0) == 0xC0) return 1;
  if ((c & 0xF0) == 0xE0) return 2;
  // Leads 0xF5 to 0xF7 pass here; DecodeUtf8 rejects them after decoding, as their values lie
  // above U+10FFFF.
  if ((c & 0xF8) == 0xF0) return 3;
  return -1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence DecodeUtf8(std::string_view s, std::size_t at) {
  auto c = static_cast<unsigned char>(s[at]);
  int n = ContinuationCount(c);
  if (n <= 0) return n == 0 ? Utf8Sequence{c, 1} : Utf8Sequence{};
  // The lead and n continuation bytes need n + 1 bytes from `at`. A three-byte lead with only one
  // byte after it gives 2 >= 2 and is rejected.
  if (std::size_t(n) >= s.size() - at) return {};
  // This keeps the lead's payload bits: 0x1F for a two-byte lead, 0x0F for three bytes, 0x07 for
  // four.
  std::uint32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    auto d = static_cast<unsigned char>(s[at + std::size_t(k)]);
    if (!IsContinuation(d)) return {};
    cp = (cp << 6) | (d & 0x3F);
  }
  constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // kLeast rejects overlong forms: C0 80 decodes to 0, below 0x80, so its length is 0.
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {char32_t(cp), std::size_t(n) + 1};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::size_t CutUtf8TailLength(std::string_view s) {
  // A cut character leaves its lead byte and at most two continuation bytes.
  for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    auto c = static_cast<unsigned char>(s[s.size() - back]);
    if (IsContinuation(c)) continue;
    // A text ending E2 82 returns 2, since the E2 lead announces two continuations and 2 >= 2. A
    // text ending E2 82 AC returns 0, as 2 < 3.
    return ContinuationCount(c) >= int(back) ? back : 0;
  }
  return 0;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = DecodeUtf8(s, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string AsUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // Each byte becomes the character with the same number: 0xE9 becomes C3 A9.
  for (char ch : bytes) AppendUtf8(out, static_cast<unsigned char>(ch));
  return out;
}

}  // namespace text
