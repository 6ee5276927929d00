#pragma once
// The search-expression language of filters and text searches: terms combined with "!", "&", "|"
// and parentheses, each limited to message areas by "{...}", case-sensitive after "^", whole words
// after "~" and sound-alike words after "&" (written in quotes).
#include <string>
#include <string_view>

namespace store {
class MailMessage;
}

namespace addressing {

// Where a term is looked for.
enum AreaFlags : unsigned {
  kAreaTo = 1,
  kAreaFrom = 2,
  kAreaSubject = 4,
  kAreaBody = 8,
  kAreaBodyToo = 16,
  kAreaNone = 32,  // selects no text
  kAreaHeader = 64,
  kAllAreas = 127,
};

// Longest term, and longest header name in "{H:name}"; longer ones are cut.
inline constexpr std::size_t kMaxTermLength = 259;
inline constexpr std::size_t kMaxHeaderNameLength = 78;
// How much of one header line (with its continuation lines) a term is looked for in.
inline constexpr std::size_t kMaxHeaderLineLength = 1023;

// Rewrites an expression into the form the evaluation expects: the letters of every term upper-cased
// unless the term is marked case-sensitive by "^".
void NormaliseExpression(std::string& expression);

// Whether a message of these two texts matches a normalised expression.
bool SearchMessage(std::string_view header, std::string_view body, std::string_view expression);

// Searches the message as a reader sees it: header values decoded, and for MIME mail the decoded
// text of its text parts as the body (see store/DecodedMessage.h).
bool MessageTextSearch(const store::MailMessage& message, std::string_view expression);

}  // namespace addressing
