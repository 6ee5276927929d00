#pragma once
// Preparing a stored message text for the wire of SMTP DATA or POP3 XTND XMIT.
#include <string>
#include <string_view>

namespace work {

// Every line end becomes CR LF and a line that begins with "." gets one more in front (RFC 5321
// section 4.5.2). The final line end is left off: the client's terminating sequence "\r\n.\r\n"
// supplies it, so the message arrives with exactly its own lines.
std::string PrepareWireText(std::string_view text);

}  // namespace work
