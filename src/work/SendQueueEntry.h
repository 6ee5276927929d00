#pragma once
// One message waiting for the send thread.
#include <cstdint>
#include <string>

namespace work {

struct SendQueueEntry {
  std::int32_t state = 0;
  std::string fileName;  // full path of the outgoing message file
  // 1: the message stays in the outbox after sending; 0: a no-save message, deleted once sent.
  std::int32_t keep = 1;
  // The outbox index entry, named by its message file name ("name.ext"); empty when the message
  // has none. Threads never hold pointers into the outbox view's list: it may be reloaded while a
  // message is being sent.
  std::string outboxEntry;
  // The queue's generation when the entry was queued; entries of an earlier one were withdrawn.
  std::uint32_t generation = 0;

  // Two entries stand for the same message when they name the same outbox entry, or, without one,
  // the same file.
  bool SameMessage(const SendQueueEntry& other) const;
};

}  // namespace work
