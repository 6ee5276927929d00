/*
 * Checks a search expression for syntax problems without evaluating it, and reports the first one
 * with a 1-based position and a reason. A LevelReader walks one nesting level from left to right.
 * It tracks whether a term came last, whether an operator awaits its right side and whether a
 * modifier awaits its term. For each parenthesised group it makes a nested reader over the inner
 * text, with an offset so that positions stay counted from the start of the whole expression.
 */
#include "addressing/ExpressionCheck.h"

#include "addressing/SearchExpression.h"
#include "store/AsciiCase.h"

namespace addressing {
namespace {

// Every control character counts as blank, as does the space.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Quoted(char c) { return std::string("\"") + c + "\""; }

// Reads one nesting level (the whole text, or the inside of a pair of parentheses) and reports the
// first problem. `offset` is where this level starts in the whole text.
class LevelReader {
 public:
  LevelReader(std::string_view text, std::size_t offset) : m_text(text), m_offset(offset) {}

  std::optional<ExpressionProblem> Read() {
    std::size_t pos = 0;
    while (pos < m_text.size()) {
      char c = m_text[pos];
      if (IsBlank(c)) {
        ++pos;
      } else if (c == ')') {
        return Problem(pos, "there is no \"(\" before this \")\"");
      } else if (c == '^' || c == '!') {
        NoteModifier(pos);
        ++pos;
      } else if (c == '{') {
        if (auto problem = ReadAreas(pos)) return problem;
      } else if (c == '|' || c == '&') {
        // A pending modifier is reported before the missing-term check, so in "^|a" the problem
        // points at the "^".
        if (m_modifier) return Problem(*m_modifier, Quoted(m_text[*m_modifier]) + " is not followed by a term");
        if (!m_operand) return Problem(pos, Quoted(c) + " has no term before it");
        m_operator = pos;
        m_operand = false;
        ++pos;
      } else if (c == '(') {
        if (auto problem = ReadGroup(pos)) return problem;
        Operand();
      } else {
        if (auto problem = ReadTerm(pos)) return problem;
        Operand();
      }
    }
    if (m_modifier) return Problem(*m_modifier, Quoted(m_text[*m_modifier]) + " is not followed by a term");
    if (m_operator) return Problem(*m_operator, Quoted(m_text[*m_operator]) + " has no term after it");
    return std::nullopt;
  }

 private:
  ExpressionProblem Problem(std::size_t pos, std::string reason) const {
    // Positions are 1-based in the whole text: an operator at index 2 of an inner level starting
    // at offset 1 is reported as 4.
    return {m_offset + pos + 1, std::move(reason)};
  }

  void NoteModifier(std::size_t pos) {
    // Only the first of several modifiers is remembered, so "^!" with no term reports the "^".
    if (!m_modifier) m_modifier = pos;
  }

  void Operand() {
    m_operand = true;
    m_seenOperand = true;
    m_operator.reset();
    m_modifier.reset();
  }

  std::optional<ExpressionProblem> ReadAreas(std::size_t& pos) {
    const std::size_t open = pos;
    // The list ends at the first "}", so a header name cannot contain one.
    std::size_t close = m_text.find('}', open);
    if (close == std::string_view::npos) return Problem(open, "the area list opened here is never closed");
    bool any = false;
    for (std::size_t i = open + 1; i < close; ++i) {
      char letter = store::AsciiUpper(m_text[i]);
      if (IsBlank(letter)) continue;
      if (std::string_view("TFSMBOH").find(letter) == std::string_view::npos)
        return Problem(i, Quoted(m_text[i]) + " is not an area letter (T, F, S, M, B, O or H)");
      any = true;
      // In "{H:Subject}" the name runs from index 3 to the "}" at 10, 7 characters, which are
      // checked against the limit. Letters after "H:" are not checked as areas.
      if (letter == 'H' && i + 1 < close && m_text[i + 1] == ':') {
        if (close - (i + 2) > kMaxHeaderNameLength)
          return Problem(i + 2, "the header name is longer than " + std::to_string(kMaxHeaderNameLength) + " characters");
        break;  // the name runs to the "}"
      }
    }
    if (!any) return Problem(open, "the area list names no area");
    // An area list acts like "^" or "!": it must be followed by a term.
    NoteModifier(open);
    pos = close + 1;
    return std::nullopt;
  }

  std::optional<ExpressionProblem> ReadGroup(std::size_t& pos) {
    const std::size_t open = pos;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < m_text.size(); ++i) {
      char c = m_text[i];
      // Parentheses inside quotes do not count toward depth.
      if (c == '"') {
        quoted = !quoted;  // a doubled quote toggles twice
      } else if (!quoted && c == '(') {
        ++depth;
      } else if (!quoted && c == ')' && --depth == 0) {
        std::size_t innerLength = i - open - 1;
        if (innerLength > kMaxTermLength)
          return Problem(open, "the text in these parentheses is longer than " + std::to_string(kMaxTermLength) +
                                   " characters");
        LevelReader inner(m_text.substr(open + 1, innerLength), m_offset + open + 1);
        if (auto problem = inner.Read()) return problem;
        // Blank parentheses fail here; a lone modifier inside them has already been reported by
        // the inner reader.
        if (!inner.m_seenOperand) return Problem(open, "the parentheses hold nothing");
        pos = i + 1;
        return std::nullopt;
      }
    }
    return Problem(open, "the parenthesis opened here is never closed");
  }

  std::optional<ExpressionProblem> ReadTerm(std::size_t& pos) {
    const std::size_t start = pos;
    std::size_t length = 0;
    if (m_text[pos] == '"') {
      ++pos;
      bool closed = false;
      while (pos < m_text.size()) {
        if (m_text[pos] == '"') {
          // A doubled quote inside a quoted term stands for one character, so "a""b" has length 3.
          if (pos + 1 < m_text.size() && m_text[pos + 1] == '"') {
            ++length;
            pos += 2;
            continue;
          }
          ++pos;
          closed = true;
          break;
        }
        ++length;
        ++pos;
      }
      if (!closed) return Problem(start, "the quoted term that starts here is never closed");
      if (length == 0) return Problem(start, "the quoted term is empty");
    } else {
      // An unquoted term runs to a blank, "|", "&" or ")", so a "(" or "^" inside it is part of
      // the term.
      while (pos < m_text.size() && !IsBlank(m_text[pos]) && m_text[pos] != '|' && m_text[pos] != '&' &&
             m_text[pos] != ')') {
        ++length;
        ++pos;
      }
    }
    if (length > kMaxTermLength)
      return Problem(start, "the term is longer than " + std::to_string(kMaxTermLength) + " characters");
    return std::nullopt;
  }

  std::string_view m_text;
  std::size_t m_offset;
  bool m_operand = false;      // a term or group came last
  bool m_seenOperand = false;  // this level holds any term or group
  std::optional<std::size_t> m_operator;  // an "|" or "&" still waiting for its right side
  std::optional<std::size_t> m_modifier;  // a "^", "!" or area list still waiting for its term
};

}  // namespace

std::optional<ExpressionProblem> CheckExpression(std::string_view expression) {
  return LevelReader(expression, 0).Read();
}

std::string DescribeExpressionProblem(const ExpressionProblem& problem) {
  return "The search text cannot be read at position " + std::to_string(problem.position) + ": " + problem.reason +
         ".";
}

}  // namespace addressing
