#pragma once
// What the reading view of a message window shows of a MIME message: the header lines a reader
// looks at, decoded; the readable text; the attachments as list lines. The window only displays it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mime/MimeMessage.h"

namespace compose {

struct ReadingContent {
  std::vector<std::pair<std::string, std::string>> headerLines;  // name, decoded value (UTF-8)
  std::string body;                                               // UTF-8: plain text, or safe HTML
  bool html = false;
  std::vector<std::string> attachmentLines;  // "name  (type, size)", one per attachment, in order
  bool incomplete = false;                   // part of the message could not be read
};

// Mail that reads better decoded than raw: MIME structure, or header values with encoded words.
// Other mail keeps the raw view, which shows it exactly as it is.
bool ReadsBetterDecoded(const mime::MimeMessage& message);

// Whether a header may belong to such mail: a cheap look before the message is parsed at all, so
// that old mail (and its large bodies) costs nothing more to show.
bool MayReadBetterDecoded(std::string_view header);

ReadingContent MessageReadingContent(const mime::MimeMessage& message);

// "12 bytes", "3 KB", "4.2 MB".
std::string SizeText(std::uint64_t bytes);

}  // namespace compose
