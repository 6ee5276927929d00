#pragma once
// Reading a search expression the way the evaluation will, to find what a person typed wrong before
// it is stored. The evaluation itself never fails: it quietly ends an unclosed group at the end of
// the text, ignores an unknown area letter and cuts a long term, so a mistyped filter would simply
// never match. The filter dialog refuses such a text instead, naming where the reading stopped.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace addressing {

struct ExpressionProblem {
  std::size_t position = 0;  // 1-based character position in the text checked
  std::string reason;        // what is wrong there, in the user's words
};

// Nothing when the expression reads cleanly (an empty text included).
std::optional<ExpressionProblem> CheckExpression(std::string_view expression);

// "The search text cannot be read at position %zu: %s."
std::string DescribeExpressionProblem(const ExpressionProblem& problem);

}  // namespace addressing
