#pragma once
// Storing one newly arrived message in the inbox directory, durably: nothing may be acknowledged
// (deleted from the server, or removed from the mail path) before its file is whole on disk.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A message written to its file whose flush to disk is still to come.
struct UnflushedMessage {
  std::int32_t number = 0;  // the caller's tag: the server's message number
  std::string text;
  std::string record;  // its index line
  std::string path;
  int fd = -1;  // open until the flush
};

// Messages written one after the other and flushed together: one flush of their directory for the
// lot, and their disk writes overlapping instead of each waiting for the last. Nothing in a batch
// is safe before Flush() has returned it.
class ReceivedBatch {
 public:
  ReceivedBatch() = default;
  ~ReceivedBatch();  // files never flushed are removed: they were neither indexed nor acknowledged
  ReceivedBatch(const ReceivedBatch&) = delete;
  ReceivedBatch& operator=(const ReceivedBatch&) = delete;

  // Creates and writes the file as SaveReceivedMessage does, without waiting for the disk.
  SaveResult Add(std::int32_t number, std::string text, const std::string& indexPath, kit::Clock& clock);

  bool Empty() const { return m_messages.empty(); }
  std::size_t Count() const { return m_messages.size(); }
  std::size_t Bytes() const { return m_bytes; }
  // Time since the first message of the batch was added (steady, not the store's clock).
  std::chrono::steady_clock::duration Age() const;

  // Flushes every file, then the directories. Returns the messages now safely on disk, in the order
  // they were added; those that could not be flushed are removed and handed back in `failed`.
  std::vector<UnflushedMessage> Flush(std::vector<UnflushedMessage>& failed);

 private:
  std::vector<UnflushedMessage> m_messages;
  std::size_t m_bytes = 0;
  std::chrono::steady_clock::time_point m_started;
};

}  // namespace work
