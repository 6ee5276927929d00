/*
 * Splits message text and files into a header and a body, and writes them back. SplitMessageText
 * is the one place where the break between the two is found. FromText, FromFile and ReplaceContent
 * differ only in where a text without a break goes. SaveMessageFile writes the break as CR LF
 * after the header's own final LF, so a saved file splits again.
 */
#include "store/MailMessage.h"

#include "kit/AtomicFile.h"
#include "store/HeaderFields.h"
#include "store/QuotedPrintable.h"
#include "store/TextLines.h"

namespace store {

bool SplitMessageText(std::string_view text, std::string& header, std::string& body) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return false;
    std::size_t after = lf + 1;
    // For "A: b\n\nHi" the LF at 4 is followed by an LF at 5, so the header is "A: b\n" and the
    // body is "Hi".
    if (after < text.size() && text[after] == '\n') {
      if (after + 1 == text.size()) return false;
      header.assign(text.substr(0, after));
      body.assign(text.substr(after + 1));
      return true;
    }
    // For "A\n\r\nB" the header is "A\n" and the body is "B"; the CR LF pair goes with the break.
    if (after + 1 < text.size() && text[after] == '\r' && text[after + 1] == '\n') {
      header.assign(text.substr(0, after));
      body.assign(text.substr(after + 2));
      return true;
    }
    pos = after;
  }
}

MailMessage::MailMessage(const SenderSettings& settings)
    : requestReceipt(settings.returnReceipt), sendNow(settings.sendImmediately), keepCopy(settings.saveOutgoing) {}

MailMessage::MailMessage(std::string headerText, std::string bodyText, const SenderSettings& settings)
    : MailMessage(settings) {
  header = std::move(headerText);
  body = std::move(bodyText);
}

MailMessage MailMessage::FromText(std::string_view text, const SenderSettings& settings) {
  MailMessage message(settings);
  // A text without a break becomes the body here, while ReplaceContent makes it the header.
  if (!SplitMessageText(text, message.header, message.body)) message.body.assign(text);
  return message;
}

MailMessage MailMessage::FromFile(const std::string& path, const SenderSettings& settings) {
  MailMessage message(settings);
  message.filePath = path;
  std::string raw;
  if (!kit::ReadWholeFile(path, raw)) return message;
  // CR is removed before LF first, so a saved file's LF CR LF break becomes LF LF before the
  // split.
  std::string text = DropCrBeforeLf(raw);
  if (!SplitMessageText(text, message.header, message.body)) message.body = std::move(text);
  DecodeQuotedPrintable(message, DecodeMode::IfDeclared);
  return message;
}

void MailMessage::ReplaceContent(std::string_view text) {
  std::string newHeader, newBody;
  if (SplitMessageText(text, newHeader, newBody)) {
    header = std::move(newHeader);
    body = std::move(newBody);
  } else {
    // Without a break the text is all header; an empty line that ends it is no part of it.
    std::size_t size = text.size();
    // For "A: b\n\n" the split fails, and the header becomes "A: b\n" with no body.
    if (size >= 2 && text[size - 1] == '\n' && text[size - 2] == '\n') --size;
    header.assign(text.substr(0, size));
    body.clear();
  }
}

const std::string& TakeBccField(MailMessage& message) {
  std::string line;
  long pos = FindHeaderField(message.header, "Bcc:", line, message.header.size());
  message.bcc.clear();
  if (pos >= 0) {
    // Skips the four characters of "Bcc:", then any blanks and tabs before the value.
    std::size_t start = 4;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    message.bcc = line.substr(start);
    message.header.resize(static_cast<std::size_t>(pos));
  }
  return message.bcc;
}

int SaveMessageFile(MailMessage& message, const std::optional<std::string>& path, StorePath store) {
  std::optional<std::string> target = path;
  if (!target && store == StorePath::Yes) target = message.filePath;
  if (!target || target->empty()) return 0;
  std::string content;
  content.reserve(message.header.size() + 2 + message.body.size());
  content += message.header;
  content += "\r\n";
  content += message.body;
  if (kit::WriteFileAtomically(*target, content) != 0) return 0;
  // The target becomes the message's own file only after a successful write with StorePath::Yes.
  if (store == StorePath::Yes) message.filePath = target;
  return 1;
}

}  // namespace store
