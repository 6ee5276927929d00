#pragma once
// Detaching every uuencoded file of a message text into the attachment directory. The user is asked
// through the dialog service when a file exists already, and told about files that cannot be made;
// the closing summary is handed back for the window to show.
#include <optional>
#include <string>
#include <string_view>

#include "kit/DialogService.h"

namespace editor {

struct DetachResult {
  int count = 0;       // attachments handled, damaged ones included
  std::string names;   // the complete ones, one name and LF each
  std::optional<kit::MessageBoxRequest> summary;  // shown by the window when present
};

DetachResult DetachAttachments(std::string_view text, const std::string& directory);

}  // namespace editor
