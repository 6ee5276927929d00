#pragma once
// Making a message written here fit for the wire: non-ASCII header values as RFC 2047 encoded words,
// non-ASCII text as a MIME text part (RFC 2045) in its character set with a transfer encoding the
// server takes, attachments as base64 parts named in RFC 2231 form. A message that is plain ASCII
// without attachments goes out exactly as written.
#include <string>
#include <string_view>
#include <vector>

namespace mime {

// Whether the server takes 8-bit text (it offered 8BITMIME, RFC 6152).
enum class EightBit { No, Yes };

struct OutgoingAttachment {
  // A file goes as a base64 part of the type its name suggests. A whole message (forwarded as it
  // came) goes as a message/rfc822 part, 7bit or 8bit as its bytes allow; a message whose 8-bit
  // text the server cannot take goes as base64 application/octet-stream named "forwarded.eml",
  // since RFC 2046 section 5.2.1 allows no other encoding for message/rfc822.
  enum class Kind { File, Message };
  std::string name;   // the file name as the user attached it; unused for a message
  std::string bytes;
  Kind kind = Kind::File;
};

struct OutgoingMessage {
  std::string header;  // LF-ended field lines, without the empty line
  std::string body;
  bool eightBit = false;  // the body holds 8-bit text: MAIL FROM must say BODY=8BITMIME
};

// `header` and `text` as stored (LF line ends). A header that declares MIME already (a message
// resent as it came) is left as it is, and so is the body.
OutgoingMessage PrepareOutgoing(std::string_view header, std::string_view text,
                                const std::vector<OutgoingAttachment>& attachments, EightBit eightBit);

// One header field written with encoded words where its value needs them; address fields keep
// their addresses readable. `name` without the colon.
std::string EncodedField(std::string_view name, std::string_view value);

// The media type a file name suggests ("application/octet-stream" when unknown).
std::string MediaTypeOf(std::string_view fileName);

}  // namespace mime
