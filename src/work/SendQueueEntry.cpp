/*
 * Decides whether two queued entries are the same message: by outbox entry name, ignoring case,
 * when either has one; otherwise by exact file path.
 */
#include "work/SendQueueEntry.h"

#include <strings.h>

namespace work {

bool SendQueueEntry::SameMessage(const SendQueueEntry& other) const {
  if (!outboxEntry.empty() || !other.outboxEntry.empty())
    return ::strcasecmp(outboxEntry.c_str(), other.outboxEntry.c_str()) == 0;
  return fileName == other.fileName;
}

}  // namespace work
