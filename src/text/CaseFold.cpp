#include "text/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/CaseFoldTable.h"
#include "text/Utf8.h"

namespace text {
namespace {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

void AppendAsciiUpper(std::string& out, std::string_view run) {
  std::size_t at = out.size();
  out.append(run);
  // Through plain pointers: a char store through the string itself may change the string's own
  // size as far as the compiler knows, which keeps it from doing a word of bytes at a time.
  for (char *c = out.data() + at, *end = out.data() + out.size(); c != end; ++c) *c = AsciiUpper(*c);
}

// The length of the run of ASCII bytes at the start of `text`, eight bytes a step: mail text is
// mostly ASCII, and its few other letters should not cost the whole text a slow pass.
std::size_t AsciiRunLength(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHighBits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

char32_t SimpleCaseFold(char32_t c) {
  const CaseFoldRange* end = kCaseFoldRanges + kCaseFoldRangeCount;
  const CaseFoldRange* range =
      std::upper_bound(kCaseFoldRanges, end, c, [](char32_t v, const CaseFoldRange& r) { return v < r.first; });
  if (range == kCaseFoldRanges) return c;
  --range;
  if (c > range->last || (c - range->first) % range->stride != 0) return c;
  return char32_t(std::int64_t(c) + range->delta);
}

std::string CaseKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = AsciiRunLength(text.substr(i));
    AppendAsciiUpper(key, text.substr(i, run));
    i += run;
    if (i == text.size()) break;
    Utf8Sequence sequence = DecodeUtf8(text, i);
    if (sequence.length == 0) {
      key += text[i++];
      continue;
    }
    char32_t folded = SimpleCaseFold(sequence.character);
    if (folded == sequence.character)
      key.append(text.substr(i, sequence.length));
    else if (folded < 0x80)
      key += AsciiUpper(char(folded));
    else
      AppendUtf8(key, folded);
    i += sequence.length;
  }
  return key;
}

std::string AsciiCaseKey(std::string_view text) {
  std::string key;
  AppendAsciiUpper(key, text);
  return key;
}

CaseKeyKind CaseKeyKindOf(std::string_view term) {
  return IsValidUtf8(term) ? CaseKeyKind::EveryScript : CaseKeyKind::AsciiOnly;
}

std::string CaseKey(std::string_view text, CaseKeyKind kind) {
  return kind == CaseKeyKind::EveryScript ? CaseKey(text) : AsciiCaseKey(text);
}

}  // namespace text
