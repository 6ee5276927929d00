#include "addressing/SearchExpression.h"

#include <algorithm>
#include <optional>

#include "addressing/PhoneticCode.h"
#include "store/AsciiCase.h"
#include "store/DecodedMessage.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"
#include "text/CaseFold.h"
#include "text/Utf8.h"
#include "text/WordCharacters.h"

namespace addressing {
namespace {

using store::AsciiUpper;

constexpr int kMaxGroupDepth = 200;

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// How a term's letter case is compared with the text's.
enum class CaseForm {
  Exact,      // a term marked case-sensitive
  Folded,     // a term of well-formed UTF-8: the letters of every script
  AsciiOnly,  // a term in some 8-bit character set: its bytes, A-Z and a-z alike, as they always were
};

CaseForm FormOf(std::string_view term, bool caseSensitive) {
  if (caseSensitive) return CaseForm::Exact;
  return text::CaseKeyKindOf(term) == text::CaseKeyKind::EveryScript ? CaseForm::Folded : CaseForm::AsciiOnly;
}

std::string KeyOf(std::string_view text, CaseForm form) {
  switch (form) {
    case CaseForm::Folded: return text::CaseKey(text, text::CaseKeyKind::EveryScript);
    case CaseForm::AsciiOnly: return text::CaseKey(text, text::CaseKeyKind::AsciiOnly);
    case CaseForm::Exact: break;
  }
  return std::string(text);
}

// The term at `pos` as written, up to its limit; `cut` tells whether more of it was skipped.
std::string ReadTermText(std::string_view expr, std::size_t& pos, bool& cut) {
  std::string term;
  auto keep = [&](char c) {
    if (term.size() < kMaxTermLength)
      term.push_back(c);
    else
      cut = true;
  };
  if (expr[pos] == '"') {
    ++pos;
    while (pos < expr.size()) {
      if (expr[pos] == '"') {
        if (pos + 1 < expr.size() && expr[pos + 1] == '"') {
          keep('"');
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      keep(expr[pos]);
      ++pos;
    }
    return term;
  }
  while (pos < expr.size() && !IsSpace(expr[pos]) && expr[pos] != '|' && expr[pos] != '&') {
    keep(expr[pos]);
    ++pos;
  }
  return term;
}

// Reads a term at `pos` (a quoted one with doubled quotes, or one that runs to a blank, "|" or "&")
// and leaves `pos` after it. The term is cut at its limit; the rest of it is skipped, and so is
// what the cut leaves of a UTF-8 character, which would otherwise make the term no UTF-8 at all.
std::string ReadTerm(std::string_view expr, std::size_t& pos) {
  bool cut = false;
  std::string term = ReadTermText(expr, pos, cut);
  if (cut) term.resize(term.size() - text::CutUtf8TailLength(term));
  return term;
}

// The position of the ")" that closes the "(" at `open`, or the end of the text. Quoted terms may
// hold parentheses of their own.
std::size_t MatchingParen(std::string_view expr, std::size_t open) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = open; i < expr.size(); ++i) {
    char c = expr[i];
    if (c == '"') {
      quoted = !quoted;  // a doubled quote toggles twice
    } else if (!quoted && c == '(') {
      ++depth;
    } else if (!quoted && c == ')') {
      if (--depth == 0) return i;
    }
  }
  return expr.size();
}

bool WholeWordIn(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find(word, from);
    if (at == std::string_view::npos) return false;
    std::size_t after = at + word.size();
    if (!text::WordCharacterBefore(text, at) && !text::WordCharacterAt(text, after)) return true;
    from = at + 1;
  }
}

bool SoundsAlikeIn(std::string_view text, std::string_view term) {
  if (text.empty() || term.empty()) return false;
  std::string code = PhoneticCode(term);
  if (code.empty()) return false;
  std::size_t n = code.size();
  if (n == 1 && text.size() == 1) return AsciiUpper(text[0]) == code[0];
  std::size_t pos = 0;
  while (pos + 1 < text.size()) {
    while (pos + 1 < text.size() && IsSpace(text[pos])) ++pos;
    if (pos + 1 >= text.size()) break;  // a word that starts at the last character is not examined
    std::string_view word = text.substr(pos);
    if (PhoneticFirst(word) == code[0] && PhoneticCode(word, n) == code) return true;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
  }
  return false;
}

bool TermIn(std::string_view text, std::string_view term) {
  if (text.empty()) return false;
  if (!term.empty() && term[0] == '&') return SoundsAlikeIn(text, term.substr(1));
  if (!term.empty() && term[0] == '~') return WholeWordIn(text, term.substr(1));
  return text.find(term) != std::string_view::npos;
}

// One evaluation: the message's texts as they are, and their case keys made once for all terms.
class Searcher {
 public:
  Searcher(std::string_view header, std::string_view body) : m_header(header), m_body(body) {}

  bool Evaluate(std::string_view expr, unsigned areas, const std::string& headerName, int depth = 0) const;

 private:
  bool TermMatches(std::string_view term, unsigned areas, bool caseSensitive, const std::string& headerName) const;
  bool InFieldLine(std::string_view name, std::string_view term, CaseForm form) const;

  // A text in the form a term compares with, keyed when a term first needs it: most filters look
  // at header fields only, and a body may be megabytes.
  struct Keys {
    std::optional<std::string> folded, asciiOnly;
  };
  static std::string_view Text(std::string_view text, Keys& keys, CaseForm form) {
    if (form == CaseForm::Exact) return text;
    std::optional<std::string>& key = form == CaseForm::Folded ? keys.folded : keys.asciiOnly;
    if (!key) key = KeyOf(text, form);
    return *key;
  }

  std::string_view m_header;
  std::string_view m_body;
  mutable Keys m_headerKeys;
  mutable Keys m_bodyKeys;
};

bool Searcher::InFieldLine(std::string_view name, std::string_view term, CaseForm form) const {
  std::string line;
  if (store::FindHeaderField(m_header, name, line, kMaxHeaderLineLength) < 0) return false;
  // Only the line is keyed: its key may differ in length from the text, so it cannot be cut out of
  // the key of the whole header.
  if (form != CaseForm::Exact) line = KeyOf(line, form);
  return TermIn(line, term);
}

bool Searcher::TermMatches(std::string_view rawTerm, unsigned areas, bool caseSensitive,
                           const std::string& headerName) const {
  const CaseForm form = FormOf(rawTerm, caseSensitive);
  const std::string term = KeyOf(rawTerm, form);
  if ((areas & kAreaTo) && InFieldLine("To:", term, form)) return true;
  if ((areas & kAreaFrom) && InFieldLine("From:", term, form)) return true;
  if ((areas & kAreaSubject) && InFieldLine("Subject:", term, form)) return true;
  if ((areas & (kAreaBody | kAreaBodyToo)) && TermIn(Text(m_body, m_bodyKeys, form), term)) return true;
  if (areas & kAreaHeader) {
    if (!headerName.empty()) return InFieldLine(headerName + ":", term, form);
    return TermIn(Text(m_header, m_headerKeys, form), term);
  }
  return false;
}

bool Searcher::Evaluate(std::string_view expr, unsigned areas, const std::string& headerName, int depth) const {
  bool result = false;
  bool negate = false;
  bool caseSensitive = false;
  // What a term or group goes back to after "{...}" has narrowed it.
  const unsigned outerAreas = areas;
  const std::string outerName = headerName;
  unsigned savedAreas = areas;
  std::string savedName = headerName;
  std::string name = headerName;

  auto clearModifiers = [&] {
    negate = false;
    caseSensitive = false;
    areas = savedAreas;
    name = savedName;
  };

  std::size_t pos = 0;
  while (pos < expr.size()) {
    char c = expr[pos];
    if (IsSpace(c) || c == ')') {
      ++pos;
    } else if (c == '^') {
      caseSensitive = true;
      ++pos;
    } else if (c == '!') {
      negate = true;
      ++pos;
    } else if (c == '{') {
      savedAreas = areas;
      savedName = name;
      areas = 0;
      name.clear();
      ++pos;
      while (pos < expr.size() && expr[pos] != '}') {
        switch (AsciiUpper(expr[pos])) {
          case 'T': areas |= kAreaTo; break;
          case 'F': areas |= kAreaFrom; break;
          case 'S': areas |= kAreaSubject; break;
          case 'M': areas |= kAreaBody; break;
          case 'B': areas |= kAreaBodyToo; break;
          case 'O': areas |= kAreaNone; break;
          case 'H':
            areas |= kAreaHeader;
            if (pos + 1 < expr.size() && expr[pos + 1] == ':') {
              std::size_t end = expr.find('}', pos + 2);
              if (end == std::string_view::npos) end = expr.size();
              name.assign(expr.substr(pos + 2, std::min(end - pos - 2, kMaxHeaderNameLength)));
              pos = end - 1;
            }
            break;
          default: break;
        }
        ++pos;
      }
      if (pos < expr.size()) ++pos;  // the "}"
    } else if (c == '|' || c == '&') {
      if (c == '|' && result) return true;
      if (c == '&' && !result) return false;
      clearModifiers();
      savedAreas = outerAreas;
      savedName = outerName;
      areas = outerAreas;
      name = outerName;
      ++pos;
    } else if (c == '(') {
      std::size_t close = MatchingParen(expr, pos);
      // Groups nested deeper than any real filter count as no match rather than exhaust the stack.
      bool inner = depth < kMaxGroupDepth && Evaluate(expr.substr(pos + 1, close - pos - 1), areas, name, depth + 1);
      result = negate ? !inner : inner;
      clearModifiers();
      pos = close < expr.size() ? close + 1 : close;
    } else {
      std::string term = ReadTerm(expr, pos);
      bool found = !term.empty() && TermMatches(term, areas, caseSensitive, name);
      result = negate ? !found : found;
      clearModifiers();
    }
  }
  return result;
}

}  // namespace

void NormaliseExpression(std::string& expression) {
  bool caseSensitive = false;
  std::size_t pos = 0;
  const std::size_t n = expression.size();
  auto skipped = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 32 || u >= 128 || c == '!' || c == '&' || c == '(' || c == ')' || c == '{' || c == '|' || c == '}';
  };
  while (pos < n) {
    char c = expression[pos];
    if (skipped(c)) {
      ++pos;
      continue;
    }
    if (c == '^') {
      caseSensitive = true;
      ++pos;
      continue;
    }
    if (c == '"') {
      ++pos;
      while (pos < n) {
        if (expression[pos] == '"') {
          if (pos + 1 < n && expression[pos + 1] == '"') {
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        if (!caseSensitive) expression[pos] = AsciiUpper(expression[pos]);
        ++pos;
      }
    } else {
      // Area letters end at their "}", so that a "^" right after the braces still marks the term.
      // Letters beyond ASCII belong to the term (the evaluation reads "Müller" as one term), so a
      // "^" before it covers the whole word; their case is left to the evaluation's case keys.
      while (pos < n) {
        unsigned char u = static_cast<unsigned char>(expression[pos]);
        if (u <= 32 || u == '&' || u == ')' || u == '|' || u == '}') break;
        if (!caseSensitive) expression[pos] = AsciiUpper(expression[pos]);
        ++pos;
      }
    }
    caseSensitive = false;
  }
}

bool SearchMessage(std::string_view header, std::string_view body, std::string_view expression) {
  Searcher searcher(header, body);
  return searcher.Evaluate(expression, kAllAreas, std::string());
}

bool MessageTextSearch(const store::MailMessage& message, std::string_view expression) {
  if (std::optional<store::DecodedMessage> decoded = store::DecodeForSearch(message))
    return SearchMessage(decoded->header, decoded->body, expression);
  return SearchMessage(message.header, message.body, expression);
}

}  // namespace addressing
