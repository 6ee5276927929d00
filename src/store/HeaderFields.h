#pragma once
// Finding header fields in message text. A header is one text of LF-ended lines; a field is found
// by its name at the start of a line, with its continuation lines joined on.
#include <cstddef>
#include <string>
#include <string_view>

namespace store {

class MailMessage;

// The capacity callers' field buffers have; longer field lines are cut there.
inline constexpr std::size_t kFieldCapacity = 640;

// Looks for a line that begins with `name` (which includes its ":"): the first character must be
// equal as written, the rest of the name may differ in letter case. The search ends at the first
// empty line or at the end of the text. On a hit `line` receives the field line from its first
// character, with every following line that begins with a blank or tab joined on by one blank (its
// own leading blanks and tabs removed), at most `capacity` characters. The line never holds a LF,
// CR or NUL: the CR of a line end and every NUL are dropped, a CR inside a line becomes a blank.
// Returns the offset of the field's line, or -1 with `line` empty.
long FindHeaderField(std::string_view text, std::string_view name, std::string& line,
                     std::size_t capacity = kFieldCapacity);

// The value of a header field (name without ":"), leading blanks removed. Returns 1 found, 0 not
// (value empty). Sets `lastFieldPos`.
int GetHeaderValue(MailMessage& message, std::string_view name, std::string& value,
                   std::size_t capacity = kFieldCapacity);

// The field from the header, or, when the header lacks it, from the body (a forwarded or bounced
// message whose body begins with header lines). Returns 0 not found, 1 header, 2 body.
int GetFieldAnywhere(MailMessage& message, std::string_view name, std::string& value,
                     std::size_t capacity = kFieldCapacity);

// A value fit for one header line we write, whatever its source: NULs dropped, each line break (CR,
// LF or both, with the blanks that follow it) one blank. Text that came from FindHeaderField passes
// unchanged.
std::string SingleLineValue(std::string_view value);

// The address a reply goes to, from From and Reply-to. Returns 1 when there is one address (or both
// are equal), 2 when they differ and Reply-to was chosen, 3 and 4 the same when both came from the
// body because the header holds neither, 0 when there is no address at all.
int ChooseReplyAddress(MailMessage& message, std::string& address);

}  // namespace store
