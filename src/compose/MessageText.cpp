/*
 * Builds the text and captions a message window shows: the pane text from a stored message's
 * header and body, and window titles from an index entry or from header fields.
 */
#include "compose/MessageText.h"

#include <algorithm>

#include "store/HeaderFields.h"

namespace compose {

PaneContent MessagePaneContent(const store::MailMessage& message) {
  PaneContent content;
  content.text.reserve(message.header.size() + 1 + message.body.size());
  content.text = message.header;
  content.text += '\n';
  // Counting the LFs of the header plus the added LF gives the body's 0-based line; the header "A:
  // 1\nB: 2" yields 2.
  content.bodyLine = std::size_t(std::count(content.text.begin(), content.text.end(), '\n'));
  content.text += message.body;
  return content;
}

std::string EntryBanner(const store::MailEntry& entry) {
  std::string banner = "    ";
  banner += entry.subject();
  banner += " - ";
  banner += entry.from();
  banner += " [";
  banner += entry.fileName();
  banner += ']';
  return banner;
}

std::string WritingTitle(store::MailMessage& message, const std::string& tag, const std::string& entryFileName) {
  std::string subject, to;
  store::GetHeaderValue(message, "Subject", subject);
  store::GetHeaderValue(message, "To", to);
  const std::string& shown = !tag.empty() ? tag : !entryFileName.empty() ? entryFileName : std::string("New");
  return subject + " - " + to + " [" + shown + "]";
}

}  // namespace compose
