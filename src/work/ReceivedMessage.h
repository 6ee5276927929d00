#pragma once
// Storing one newly arrived message in the inbox directory, durably: nothing may be acknowledged
// (deleted from the server, or removed from the mail path) before its file is whole on disk.
#include <string>
#include <string_view>

#include "kit/Clock.h"

namespace work {

enum class SaveResult {
  Saved,
  NotCreated,  // no free name, or the file could not be created
  NotWritten,  // the write or the flush to disk failed (disk full?); the partial file is removed
};

// Builds the index line (`record`) for the text with a fresh received-message name beside the
// inbox index at `indexPath`, creates that file exclusively (a name another writer took in the
// meantime is never shared: a new name is chosen), writes the text, and flushes the file and its
// directory. `messagePath` receives the file's path.
SaveResult SaveReceivedMessage(std::string_view text, const std::string& indexPath, std::string& messagePath,
                               std::string& record, kit::Clock& clock);

}  // namespace work
