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
  // UTF-8 as the view shows it: plain text, or safe HTML, nesting bounded and long words made
  // breakable (ShownHtml.h, LongWords.h): the marks must not leave the view.
  std::string body;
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

// The header lines as shown: "Name: value" joined by LF, no final LF.
std::string ShownHeaderText(const std::vector<std::pair<std::string, std::string>>& headerLines);

// The message as the reading view shows it, in plain text: what is printed and copied while that
// view stands in for the raw text, so that encoded mail never reaches paper or the clipboard as
// base64, quoted-printable or tags.
struct ReadingText {
  std::string header;  // the decoded header lines shown, "Name: value" joined by LF, no final LF
  std::string body;    // the readable text, HTML turned into its text (UTF-8)
  std::vector<std::string> attachmentLines;  // as the view lists them
};
ReadingText MessageReadingText(const mime::MimeMessage& message);

// The body as printed: the text, then the attachments the view lists (paper has no list beside it).
std::string PrintedBody(const ReadingText& text);

enum class WithHeader { No, Yes };
// One text of it: the header lines and an empty line before the body, or the body alone.
std::string JoinedText(const ReadingText& text, WithHeader withHeader);

// "12 bytes", "3 KB", "4.2 MB".
std::string SizeText(std::uint64_t bytes);

}  // namespace compose
