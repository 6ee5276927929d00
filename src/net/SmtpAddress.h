#pragma once
// Turning the address texts of the program (sender settings, recipient lists) into the bare
// addresses that MAIL and RCPT carry: pure functions, tested without a server.
#include <string>
#include <string_view>

namespace net {

// "Name <addr>" gives "addr"; "addr (comment)" gives "addr"; surrounding blanks go.
std::string CleanAddress(std::string_view text);

// Splits the first item off a comma-separated recipient list. A comma inside double quotes or
// inside a bracketed comment does not separate. Returns the item; rest is what follows the comma,
// leading blanks skipped (empty when the item was the last).
std::string_view FirstRecipient(std::string_view list, std::string_view& rest);

// An argument that holds a line break would end the command early and start another one; a NUL
// is no part of any command either, and servers that read C strings would cut the line there.
bool BreaksCommand(std::string_view text);

}  // namespace net
