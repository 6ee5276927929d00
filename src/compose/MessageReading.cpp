/*
 * Builds what a message window's reading view shows of a parsed MIME message, and the plain text
 * that is printed or copied from it. MessageReadingContent and MessageReadingText share the shown
 * header fields and the attachment lines. The first keeps HTML for display, while the second takes
 * the message's plain text. ReadsBetterDecoded and MayReadBetterDecoded decide beforehand whether
 * the decoded view is worth it; the second works from the raw header alone.
 */
#include "compose/MessageReading.h"

#include <cstdio>

#include "compose/LongWords.h"
#include "compose/ShownHtml.h"

#include "store/AsciiCase.h"
#include "store/HeaderFields.h"

namespace compose {
namespace {

// The order here is the order shown; both users of this list match names without regard to letter
// case.
constexpr const char* kShownFields[] = {"From", "To", "Cc", "Date", "Subject"};

bool Shown(const std::string& name) {
  for (const char* shown : kShownFields)
    if (store::EqualsIgnoringCase(name, shown)) return true;
  return false;
}

// The fields shown, in the order shown, whatever order the message has them in.
std::vector<std::pair<std::string, std::string>> ShownHeaderLines(const mime::MimeMessage& message) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const char* name : kShownFields)
    for (const mime::HeaderLine& h : message.Headers())
      if (store::EqualsIgnoringCase(h.name, name)) {
        lines.emplace_back(name, h.value);
        break;
      }
  return lines;
}

}  // namespace

bool ReadsBetterDecoded(const mime::MimeMessage& message) {
  if (message.IsMime()) return true;
  for (const mime::HeaderLine& h : message.Headers())
    if (h.encoded && Shown(h.name)) return true;
  return false;
}

bool MayReadBetterDecoded(std::string_view header) {
  std::string field;
  // A cheap text test: any "=?" counts, even outside an encoded word, so this may say yes where
  // ReadsBetterDecoded later says no. A non-negative FindHeaderField result is taken as the field
  // being present.
  return header.find("=?") != std::string_view::npos || store::FindHeaderField(header, "Content-Type:", field) >= 0 ||
         store::FindHeaderField(header, "MIME-Version:", field) >= 0;
}

std::string SizeText(std::uint64_t bytes) {
  char text[32];
  // Kilobytes round up, so 1025 bytes gives 2 KB; megabytes keep one decimal, so 1572864 bytes
  // gives 1.5 MB.
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
  return text;
}

namespace {

std::vector<std::string> AttachmentLines(const mime::MimeMessage& message) {
  std::vector<std::string> lines;
  for (const mime::Attachment& a : message.Attachments()) {
    std::string line = a.name.empty() ? std::string("(no name)") : a.name;
    // A missing name or type gets a placeholder, e.g. "(no name)  (application/octet-stream, 12
    // bytes)".
    line += "  (" + (a.type.empty() ? std::string("application/octet-stream") : a.type) + ", " + SizeText(a.size) + ")";
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::string ShownHeaderText(const std::vector<std::pair<std::string, std::string>>& headerLines) {
  // Decoded values hold no line break, so every field stays one line of the header.
  std::string header;
  for (const auto& [name, value] : headerLines) {
    if (!header.empty()) header += '\n';
    header += name + ": " + value;
  }
  return header;
}

ReadingContent MessageReadingContent(const mime::MimeMessage& message) {
  ReadingContent content;
  content.headerLines = ShownHeaderLines(message);
  content.html = message.Kind() == mime::TextKind::Html;
  // HTML goes through ShownHtml and plain text through BreakLongWords; html tells the view which
  // of the two it got.
  content.body = content.html ? ShownHtml(message.Text()) : BreakLongWords(message.Text());
  content.incomplete = message.Incomplete();
  content.attachmentLines = AttachmentLines(message);
  return content;
}

ReadingText MessageReadingText(const mime::MimeMessage& message) {
  ReadingText text;
  text.header = ShownHeaderText(ShownHeaderLines(message));
  text.body = message.PlainText();
  text.attachmentLines = AttachmentLines(message);
  return text;
}

std::string PrintedBody(const ReadingText& text) {
  if (text.attachmentLines.empty()) return text.body;
  std::string out = text.body;
  // A body without a final LF gets one, so that the line before "Attachments:" is truly empty.
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "\nAttachments:\n";
  for (const std::string& line : text.attachmentLines) out += "  " + line + "\n";
  return out;
}

std::string JoinedText(const ReadingText& text, WithHeader withHeader) {
  // An empty header adds no blank line before the body.
  if (withHeader == WithHeader::No || text.header.empty()) return text.body;
  return text.header + "\n\n" + text.body;
}

}  // namespace compose
