#pragma once
// A message as searches, filters and reply quoting read it: header values with their encoded words
// decoded, and for MIME mail the decoded text of its text parts in place of the raw body, so that a
// term finds the words a reader sees ("{B}invoice" finds a base64 text part).
#include <optional>
#include <string>

namespace store {

class MailMessage;

struct DecodedMessage {
  std::string header;  // one field a line; fields with encoded words unfolded and decoded
  std::string body;
};

// Whether the message needs decoding at all; when it does not, its own header and body are what a
// search reads, and no copy is made.
bool NeedsDecoding(const MailMessage& message);

// The message decoded; none when NeedsDecoding is false (asked here once, not twice).
std::optional<DecodedMessage> DecodeForSearch(const MailMessage& message);

// The body as a reply or forward quotes it: the decoded text for MIME mail, else the body itself.
std::string QuotableText(const MailMessage& message);

}  // namespace store
