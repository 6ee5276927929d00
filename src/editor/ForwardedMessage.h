#pragma once
// Forwarding a message whole: the message as it came goes along as an attachment of the draft,
// in place of its quoted text.
#include <string>

#include "store/MailMessage.h"

namespace editor {

// The message as it came: its file's bytes (so text the reading decoded goes as it was sent), line
// ends as LF, without Bcc fields (blind copies of one's own mail stay blind). Without a readable
// file, the message in memory.
std::string ForwardedOriginal(const store::MailMessage& source);

// Appends the source to the draft's body as a forwarded-message block.
void AppendForwardedMessage(store::MailMessage& draft, const store::MailMessage& source);

}  // namespace editor
