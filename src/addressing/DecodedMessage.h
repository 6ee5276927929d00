#pragma once
// A message as searches and filters read it: header values with their encoded words decoded, and
// for MIME mail the decoded text of its text parts in place of the raw body, so that a term finds
// the words a reader sees ("{B}invoice" finds a base64 text part).
#include <string>

namespace store {
class MailMessage;
}

namespace addressing {

struct DecodedMessage {
  std::string header;  // one field a line; fields with encoded words unfolded and decoded
  std::string body;
};

// Whether the message needs decoding at all; when it does not, its own header and body are what a
// search reads, and no copy is made.
bool NeedsDecoding(const store::MailMessage& message);

DecodedMessage DecodeForSearch(const store::MailMessage& message);

}  // namespace addressing
