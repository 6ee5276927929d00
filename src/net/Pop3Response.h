#pragma once
// Reading a POP3 status line (RFC 1939 section 3): pure functions over received text.
#include <cstdint>
#include <string_view>

namespace net {

// Status of a response: positive ("+O…"), negative ("-E…"), or neither — a server on the port that
// does not speak POP3 (an SMTP or NNTP greeting begins with digits).
enum Pop3Status : int { kPop3Ok = 0, kPop3Err = -1, kPop3NotPop = 10042 };

Pop3Status ParsePop3Status(std::string_view response);

// Where the text after the status word starts: the rest of "OK" or "ERR" and one blank skipped.
std::size_t Pop3TextOffset(std::string_view response);

// The size a RETR response announces ("+OK 1234 octets", "+OK message follows (1234 octets)"), or 0
// when it announces none. Values below 200 are taken for no announcement.
std::int32_t ParseAnnouncedSize(std::string_view statusLine);

}  // namespace net
