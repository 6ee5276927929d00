/*
 * Picks a file name for a MIME attachment and writes the attachment's decoded bytes under it,
 * refusing to replace an existing file unless overwriting is allowed.
 */
#include "editor/SaveAttachment.h"

#include <unistd.h>

#include "kit/AtomicFile.h"

namespace editor {

std::string AttachmentTargetName(const mime::Attachment& attachment, std::size_t index) {
  std::string name = AttachmentFileName(attachment.name);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
  // The index is zero-based, so the first attachment without a usable name is saved as
  // attachment-1.
  if (name.empty()) name = "attachment-" + std::to_string(index + 1);
  return name;
}

int SaveAttachment(const mime::MimeMessage& message, std::size_t index, const std::string& directory,
                   Overwrite overwrite, std::string& path) {
  if (index >= message.Attachments().size()) return kAttachmentMissing;
  path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += AttachmentTargetName(message.Attachments()[index], index);
  // Existence is checked before anything is created, so kAttachmentExists leaves the disk
  // unchanged.
  if (overwrite == Overwrite::No && ::access(path.c_str(), F_OK) == 0) return kAttachmentExists;
  if (kit::MakePrivateDirectory(directory) != 0) return kAttachmentCannotCreate;
  std::optional<std::string> bytes = message.AttachmentBytes(index);
  if (!bytes) return kAttachmentMissing;
  // Any nonzero result from the write maps to kAttachmentCannotCreate.
  return kit::WriteFileAtomically(path, *bytes) == 0 ? kAttachmentSaved : kAttachmentCannotCreate;
}

}  // namespace editor
