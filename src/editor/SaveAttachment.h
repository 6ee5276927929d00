#pragma once
// Saving one attachment of a MIME message into a directory under the name its sender gave it,
// confined to that directory as uuencoded attachments are.
#include <cstddef>
#include <string>

#include "editor/Uuencode.h"
#include "mime/MimeMessage.h"

namespace editor {

// The file name attachment `index` is saved under: the last path component of its name, control
// characters replaced; "attachment-N" when nothing usable is left.
std::string AttachmentTargetName(const mime::Attachment& attachment, std::size_t index);

enum SaveAttachmentStatus : int {
  kAttachmentSaved = 1,
  kAttachmentCannotCreate = -2,  // the directory or the file could not be made
  kAttachmentExists = -6,        // a file of that name exists and overwriting was not allowed
  kAttachmentMissing = -7,       // the message has no such attachment
};

// Writes the decoded bytes of attachment `index` into `directory` (made, private, when missing).
// `path` receives the file's path for every status but kAttachmentMissing.
int SaveAttachment(const mime::MimeMessage& message, std::size_t index, const std::string& directory,
                   Overwrite overwrite, std::string& path);

}  // namespace editor
