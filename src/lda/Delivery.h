#pragma once
// Writes one message into a mail directory so that it is either there whole and on disk, or not
// there at all: a mail transfer agent takes a successful return as "delivered" and drops its copy.
#include <ctime>
#include <functional>
#include <string>

namespace lda {

enum class Staging {
  // The text goes into an unnamed file in the mail directory (O_TMPFILE) that is linked under its
  // name only when it is complete and synced, so the mail program never sees a partial message,
  // not even when this process is killed half-way. Falls back to Direct where the file system
  // cannot hold unnamed files.
  Unnamed,
  // The named file is created exclusively (O_EXCL), written in place and removed again on failure.
  Direct,
};

enum class DeliveryStatus { Delivered, ReadFailed, CreateFailed, NamesTaken, WriteFailed };

struct DeliveryRequest {
  int inputFd = 0;
  std::string directory;  // ends in "/"
  std::time_t (*clock)(std::time_t*) = &std::time;
  Staging staging = Staging::Unnamed;
  std::function<void(const std::string&)> onNamed;  // told the message file's path once chosen
};

struct DeliveryResult {
  DeliveryStatus status = DeliveryStatus::Delivered;
  // The message file; for a failure before it had a name, the directory.
  std::string path;
  int error = 0;  // errno of the failure
};

// Creates the directory when it is missing (one level, 0700), chooses a free name (two writers can
// never share one: both ways of creating fail on an existing name), copies the input through the
// content rules and syncs the file and the directory before it reports Delivered. On any failure
// no file is left behind. The file is held under an exclusive flock while it is open, so a reader
// that cares can tell it is still being written.
DeliveryResult DeliverMessage(const DeliveryRequest& request);

}  // namespace lda
