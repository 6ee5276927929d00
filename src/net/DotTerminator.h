#pragma once
// The end of a multi-line server response: a line holding one point (RFC 1939 section 3, RFC 3977
// section 3.1.1), and the point doubled at the start of data lines that begin with one.
//
// Bytes of 0 to 13 count as control characters (carriage return and line feed among them); bytes
// of 128 and more are ordinary text.
#include <string>
#include <string_view>

namespace net {

// POP3: the text received so far ends in control, point, control (and perhaps one more byte, the
// line feed after a carriage return). The start of the text counts as the start of a line, since
// the response line's line feed preceded it: an empty message is just ".\r\n".
bool EndsWithPop3Terminator(std::string_view text);

// NNTP: the stream so far ends in control, point, control or control, point, any byte, control.
bool EndsWithNntpTerminator(std::string_view text);

// Removes the terminating point (and what follows it); the line break before it stays.
void CutEndMarker(std::string& text);

// A line that begins with two points loses one.
void UndoDotStuffing(std::string& text);

}  // namespace net
