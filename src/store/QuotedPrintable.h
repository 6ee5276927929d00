#pragma once
// Decoding of quoted-printable message bodies.
#include <string>
#include <string_view>

namespace store {

class MailMessage;

enum class DecodeMode {
  IfDeclared,  // only a body the header declares as quoted-printable ISO 8859-1 plain text
  Force,       // whatever the header says
};

// Decodes the message's body in place and sets `wasDecoded`. Returns 1 when decoded, 0 when the
// header does not call for it.
int DecodeQuotedPrintable(MailMessage& message, DecodeMode mode);

// The decoding itself: "==" is one "=", "=" before a line end is a soft line break, "=XY" is the
// byte XY (a non-hex digit counts as 0), a decoded CR is dropped.
std::string DecodeQuotedPrintableText(std::string_view text);

}  // namespace store
