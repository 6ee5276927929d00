#include "work/ReceivedMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kit/AtomicFile.h"
#include "store/IndexLine.h"

namespace work {

namespace {

// Names are taken from the clock; another writer (the delivery agent, a second check) may create
// the same name between our choice and our open, so a few fresh choices are allowed.
constexpr int kNameAttempts = 5;

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

SaveResult SaveReceivedMessage(std::string_view text, const std::string& indexPath, std::string& messagePath,
                               std::string& record, kit::Clock& clock) {
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    messagePath = indexPath;
    record.clear();
    if (store::BuildIndexLine(text, record, messagePath, store::AssignNewName::Yes, clock) != 0)
      return SaveResult::NotCreated;
    fd = ::open(messagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return SaveResult::NotCreated;
  }
  if (fd < 0) return SaveResult::NotCreated;
  const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(messagePath.c_str());
    return SaveResult::NotWritten;
  }
  kit::SyncDirectoryOf(messagePath);
  return SaveResult::Saved;
}

}  // namespace work
