#include "addressing/SearchExpression.h"

#include <algorithm>
#include <optional>

#include "addressing/PhoneticCode.h"
#include "store/AsciiCase.h"
#include "store/DecodedMessage.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace addressing {
namespace {

using store::AsciiUpper;

constexpr int kMaxGroupDepth = 200;


bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Reads a term at `pos` (a quoted one with doubled quotes, or one that runs to a blank, "|" or "&")
// and leaves `pos` after it. The term is cut at its limit; the rest of it is skipped.
std::string ReadTerm(std::string_view expr, std::size_t& pos) {
  std::string term;
  if (expr[pos] == '"') {
    ++pos;
    while (pos < expr.size()) {
      if (expr[pos] == '"') {
        if (pos + 1 < expr.size() && expr[pos + 1] == '"') {
          if (term.size() < kMaxTermLength) term.push_back('"');
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      if (term.size() < kMaxTermLength) term.push_back(expr[pos]);
      ++pos;
    }
    return term;
  }
  while (pos < expr.size() && !IsSpace(expr[pos]) && expr[pos] != '|' && expr[pos] != '&') {
    if (term.size() < kMaxTermLength) term.push_back(expr[pos]);
    ++pos;
  }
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
    if ((at == 0 || !IsAlnum(text[at - 1])) && (after >= text.size() || !IsAlnum(text[after]))) return true;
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

// One evaluation: the message's texts as they are and upper-cased once for all terms.
class Searcher {
 public:
  Searcher(std::string_view header, std::string_view body)
      : m_header(header), m_body(body), m_upperHeader(UpperCopy(header)) {}

  bool Evaluate(std::string_view expr, unsigned areas, const std::string& headerName, int depth = 0) const;

 private:
  bool TermMatches(std::string_view term, unsigned areas, bool caseSensitive, const std::string& headerName) const;
  bool InFieldLine(std::string_view name, std::string_view term, bool caseSensitive) const;

  // The body, upper-cased when a term first needs it: most filters look at header fields only,
  // and a body may be megabytes.
  std::string_view UpperBody() const {
    if (!m_upperBody) m_upperBody = UpperCopy(m_body);
    return *m_upperBody;
  }

  std::string_view m_header;
  std::string_view m_body;
  std::string m_upperHeader;
  mutable std::optional<std::string> m_upperBody;
};

bool Searcher::InFieldLine(std::string_view name, std::string_view term, bool caseSensitive) const {
  std::string line;
  long at = store::FindHeaderField(m_header, name, line, kMaxHeaderLineLength);
  if (at < 0) return false;
  if (!caseSensitive) {
    // The same line from the upper-cased copy, which starts at the same place.
    std::string upperName = UpperCopy(name);
    store::FindHeaderField(std::string_view(m_upperHeader).substr(static_cast<std::size_t>(at)), upperName, line,
                           kMaxHeaderLineLength);
  }
  return TermIn(line, term);
}

bool Searcher::TermMatches(std::string_view term, unsigned areas, bool caseSensitive,
                           const std::string& headerName) const {
  std::string_view header = caseSensitive ? m_header : std::string_view(m_upperHeader);
  if ((areas & kAreaTo) && InFieldLine("To:", term, caseSensitive)) return true;
  if ((areas & kAreaFrom) && InFieldLine("From:", term, caseSensitive)) return true;
  if ((areas & kAreaSubject) && InFieldLine("Subject:", term, caseSensitive)) return true;
  if ((areas & (kAreaBody | kAreaBodyToo)) && TermIn(caseSensitive ? m_body : UpperBody(), term)) return true;
  if (areas & kAreaHeader) {
    if (!headerName.empty()) return InFieldLine(headerName + ":", term, caseSensitive);
    return TermIn(header, term);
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
      while (pos < n) {
        unsigned char u = static_cast<unsigned char>(expression[pos]);
        if (u <= 32 || u >= 128 || u == '&' || u == ')' || u == '|' || u == '}') break;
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
  if (!store::NeedsDecoding(message)) return SearchMessage(message.header, message.body, expression);
  store::DecodedMessage decoded = store::DecodeForSearch(message);
  return SearchMessage(decoded.header, decoded.body, expression);
}

}  // namespace addressing
