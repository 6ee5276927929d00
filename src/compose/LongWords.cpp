#include "compose/LongWords.h"

#include "text/Utf8.h"

namespace compose {
namespace {

bool EndsWord(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x200B || c == 0x2028 ||
         c == 0x2029;
}

// Characters that belong to the one before them: a mark between the two would show the accent or
// the joined sign on its own.
bool JoinsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0x200C || c == 0x200D || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// A run of joining characters may be endless; past this many the mark goes in all the same.
constexpr std::size_t kMostJoinedCharacters = 32;

}  // namespace

void LongWordBreaker::BeforeCharacter(std::string& out, char32_t character) {
  if (EndsWord(character)) {
    m_run = 0;
    return;
  }
  if (m_run >= kLongWordRun && (!JoinsPrevious(character) || m_run >= kLongWordRun + kMostJoinedCharacters)) {
    out += kBreakMark;
    m_run = 0;
  }
  ++m_run;
}

void LongWordBreaker::Append(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    text::Utf8Sequence sequence{c, 1};
    if (c >= 0x80) {
      sequence = text::DecodeUtf8(text, at);
      if (sequence.length == 0) sequence = {U'\uFFFD', 1};
    }
    BeforeCharacter(out, sequence.character);
    out.append(text.substr(at, sequence.length));
    at += sequence.length;
  }
}

void LongWordBreaker::AppendCharacter(std::string& out, std::string_view unit) {
  BeforeCharacter(out, U'x');
  out += unit;
}

std::string BreakLongWords(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / kLongWordRun * kBreakMark.size());
  LongWordBreaker breaker;
  breaker.Append(out, text);
  return out;
}

}  // namespace compose
