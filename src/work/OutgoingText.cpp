/*
 * Turns a stored message into an outgoing one. In MIME mode the attachment blocks are cut out of
 * the body and passed as parts, with forwarded messages marked as message parts.
 */
#include "work/OutgoingText.h"

#include "editor/Uuencode.h"
#include "store/MailMessage.h"

namespace work {

mime::OutgoingMessage OutgoingText(const store::MailMessage& message, AttachAs attachAs, mime::EightBit eightBit) {
  std::vector<mime::OutgoingAttachment> attachments;
  if (attachAs == AttachAs::MimeParts) {
    std::vector<editor::AttachmentBlock> blocks;
    std::string text = editor::TakeAttachmentBlocks(message.body, blocks);
    // When no block is found, the original body is used unchanged.
    if (!blocks.empty()) {
      for (editor::AttachmentBlock& block : blocks)
        attachments.push_back({std::move(block.name), std::move(block.bytes),
                               block.kind == editor::AttachmentBlock::Kind::ForwardedMessage
                                   ? mime::OutgoingAttachment::Kind::Message
                                   : mime::OutgoingAttachment::Kind::File});
      return mime::PrepareOutgoing(message.header, text, attachments, eightBit);
    }
  }
  // In uuencoded mode the attachment list stays empty and the blocks go out inside the body text.
  return mime::PrepareOutgoing(message.header, message.body, attachments, eightBit);
}

}  // namespace work
