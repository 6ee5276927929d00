#pragma once
// The header and body a stored message goes out with (see mime/OutgoingMessage.h): attachments
// this program appended as uuencoded blocks (files, and a message forwarded whole) become MIME
// parts when the user sends attachments as MIME, and stay in the text as they are when not.
#include "mime/OutgoingMessage.h"

namespace store {
class MailMessage;
}

namespace work {

enum class AttachAs { Uuencoded, MimeParts };

mime::OutgoingMessage OutgoingText(const store::MailMessage& message, AttachAs attachAs, mime::EightBit eightBit);

}  // namespace work
