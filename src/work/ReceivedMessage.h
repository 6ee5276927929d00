#pragma once
// Storing one newly arrived message in the inbox directory, durably: nothing may be acknowledged
// (deleted from the server, or removed from the mail path) before its file is whole on disk.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Clock.h"
#include "store/PendingArrivals.h"

namespace work {

enum class SaveResult {
  Saved,
  NotCreated,  // no free name, or the file could not be created
  NotWritten,  // the write or the flush to disk failed (disk full?); the partial file is removed
};

// Stores one message beside the inbox index at `indexPath` as a batch of one (below): its file,
// flushed with its directory, under a fresh received-message name listed in `arrivals` first.
// `messagePath` receives the file's path, `record` its index line.
SaveResult SaveReceivedMessage(std::string_view text, const std::string& indexPath, store::PendingArrivals& arrivals,
                               std::string& messagePath, std::string& record, kit::Clock& clock);

// A message on its way to disk.
struct UnflushedMessage {
  std::int32_t number = 0;  // the caller's tag: the server's message number
  std::string text;
  std::string record;  // its index line, once it is named
  std::string path;    // its file, once it is named
  int fd = -1;         // its file while unnamed (none where files cannot be made unnamed)
  SaveResult outcome = SaveResult::Saved;  // why it failed, for those handed back as failed
};

// Messages written one after the other and made safe together. Each is written at once into a file
// of the inbox directory that has no name yet, so that its disk writes overlap the next message's
// arrival; a process killed meanwhile leaves nothing behind. Flush() flushes the files, lists their
// names in the pending arrivals, names them in the order they were added and flushes the directory
// once for the lot. The names stay pending until the caller has flushed their index lines and says
// so (PendingArrivals::Settled), so that whatever a kill leaves unindexed is removed at the next
// check. Nothing in a batch is safe before Flush() has returned it.
class ReceivedBatch {
 public:
  ReceivedBatch(std::string indexPath, store::PendingArrivals& arrivals, kit::Clock& clock);
  ~ReceivedBatch();  // messages never flushed leave nothing: they were neither indexed nor acknowledged
  ReceivedBatch(const ReceivedBatch&) = delete;
  ReceivedBatch& operator=(const ReceivedBatch&) = delete;

  // Writes the message, without waiting for the disk. NotCreated when no file can be made in the
  // inbox directory, NotWritten when the write fails (disk full?).
  SaveResult Add(std::int32_t number, std::string text);

  bool Empty() const { return m_messages.empty(); }
  std::size_t Count() const { return m_messages.size(); }
  std::size_t Bytes() const { return m_bytes; }
  // Time since the first message of the batch was added (steady, not the store's clock).
  std::chrono::steady_clock::duration Age() const;

  // Flushes and names every file, then the directory. Returns the messages now safely on disk, in
  // the order they were added, each with its path and index line; those that could not be made safe
  // leave no file and are handed back in `failed` (`path` empty when no name was left for them).
  std::vector<UnflushedMessage> Flush(std::vector<UnflushedMessage>& failed);

 private:
  std::string m_indexPath;
  std::string m_prefix;  // the inbox directory, ending in "/" (empty for the working directory)
  store::PendingArrivals& m_arrivals;
  kit::Clock& m_clock;
  std::vector<UnflushedMessage> m_messages;
  std::size_t m_bytes = 0;
  std::chrono::steady_clock::time_point m_started;
};

}  // namespace work
