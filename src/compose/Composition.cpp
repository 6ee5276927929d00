/*
 * Moves header values between the header dialog and a MailMessage, and turns a written message
 * into a new outbox file. InitialHeaderValues gives the dialog its first values, and
 * ApplyHeaderValues writes them back into the header through ComposeHeader. FinishWrittenMessage
 * replaces the body, and with HeaderInText::Yes the header too, from the edited text.
 * StoreOutgoingMessage writes the result to disk and lists it. The functions keep no state of
 * their own and share only the message passed to them.
 */
#include "compose/Composition.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/AtomicFile.h"
#include "store/AsciiCase.h"
#include "store/ComposeHeader.h"
#include "store/HeaderFields.h"
#include "store/MessageFileName.h"
#include "store/StoreLayout.h"
#include "text/Reflow.h"

namespace compose {

std::string ReplySubject(std::string_view subject) {
  // Only the first three bytes are compared, ignoring case: "RE: x" and "re:x" stay as they are,
  // while "Regards" becomes "Re: Regards".
  if (subject.empty() || (subject.size() >= 3 && store::EqualsIgnoringCase(subject.substr(0, 3), "re:")))
    return std::string(subject);
  return "Re: " + std::string(subject);
}

HeaderValues InitialHeaderValues(store::MailMessage* message, HeaderMode mode, const HeaderDefaults& defaults) {
  HeaderValues values;
  // Without a message only the three flags come from the defaults; quote stays false and every
  // text field stays empty.
  if (!message) {
    values.sendNow = defaults.sendImmediately;
    values.keepCopy = defaults.saveOutgoing;
    values.requestReceipt = defaults.returnReceipt;
    return values;
  }
  store::GetHeaderValue(*message, "Subject", values.subject);
  if (mode == HeaderMode::NewOrReply) values.subject = ReplySubject(values.subject);
  // Forward mode leaves the addressees and In-Reply-To empty; the subject is read in every mode
  // but gets the prefix only in NewOrReply.
  if (mode != HeaderMode::Forward) {
    store::GetHeaderValue(*message, "To", values.to);
    store::GetHeaderValue(*message, "Cc", values.cc);
    store::GetHeaderValue(*message, "Bcc", values.bcc);
    store::GetHeaderValue(*message, "In-Reply-To", values.inReplyTo);
  }
  values.sendNow = message->sendNow;
  values.keepCopy = message->keepCopy;
  values.requestReceipt = message->requestReceipt;
  values.quote = mode != HeaderMode::Edit && defaults.quoteOnReply;
  return values;
}

void ApplyHeaderValues(store::MailMessage& message, const HeaderValues& values, const store::SenderSettings& sender,
                       kit::Clock& clock) {
  store::OutgoingFields fields;
  fields.to = values.to;
  fields.subject = values.subject;
  fields.cc = values.cc;
  fields.bcc = values.bcc;
  fields.inReplyTo = values.inReplyTo;
  fields.requestReceipt = values.requestReceipt;
  // A forward names the forwarded message's sender as its Reply-to; the dialog keeps it.
  std::string replyTo;
  // A Reply-to equal to the sender's own reply-to address is not passed on as a field.
  if (store::GetHeaderValue(message, "Reply-to", replyTo) && replyTo != sender.replyToAddress)
    fields.replyTo = replyTo;
  store::ComposeHeader(message, fields, sender, clock);
  message.requestReceipt = values.requestReceipt;
  message.keepCopy = values.keepCopy;
  message.sendNow = values.sendNow;
}

void FinishWrittenMessage(store::MailMessage& message, std::string_view text, HeaderInText headerInText,
                          Reformat reformat, int wrapColumn) {
  if (headerInText == HeaderInText::Yes) {
    store::MailMessage rebuilt = store::MailMessage::FromText(text);
    message.header = std::move(rebuilt.header);
    message.body = std::move(rebuilt.body);
  } else {
    message.body.assign(text);
  }
  if (reformat == Reformat::Yes)
    text::Reflow(message.body, message.body.size(), wrapColumn == 0 ? text::kDefaultReflowWidth : wrapColumn,
                 text::kReflowJoinParagraphs);
}

store::MailEntry* StoreOutgoingMessage(store::MailList& outbox, const store::MailMessage& message,
                                       std::string& problem, kit::Clock& clock) {
  // Takes everything up to and including the last slash, so "a/b" gives "a/". With no slash,
  // rfind's npos plus one wraps to 0, which gives "" (the current directory).
  std::string directory = outbox.path.substr(0, outbox.path.rfind('/') + 1);
  std::string path;
  int fd = store::CreateMessageFile(path, directory, store::kOutgoingExtension, clock);
  if (fd < 0) {
    problem = "No new outbox file could be made in " + (directory.empty() ? std::string(".") : directory) + ": " +
              std::strerror(errno);
    return nullptr;
  }
  std::string content = message.header;
  content += '\n';
  content += message.body;
  // error keeps the first failure among write, fsync, close and directory sync; close runs even
  // after a failed write.
  int error = kit::WriteAll(fd, content);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && !kit::SyncDirectoryOf(path)) error = errno ? errno : EIO;
  store::MailEntry* entry = nullptr;
  if (!error) {
    store::MailMessage stored = message;
    stored.filePath = path;
    entry = store::AppendMailEntry(outbox, stored, path);
    if (!entry) error = errno ? errno : EIO;
  }
  // Any failure after the file was made, including a failed append, removes the file again.
  if (!entry) {
    ::unlink(path.c_str());
    problem = "The message could not be stored in the outbox as " + path + ": " + std::strerror(error);
  }
  return entry;
}

}  // namespace compose
