#pragma once
// The three-digit code that starts an SMTP or NNTP reply line.
#include <string_view>

namespace net {

// The decimal number at the start of the line; 0 when the line does not start with a digit.
int ParseReplyCode(std::string_view line);

// Whether an SMTP reply goes on after this line: "250-..." (RFC 5321 section 4.2.1).
bool IsContinuationLine(std::string_view line);

}  // namespace net
