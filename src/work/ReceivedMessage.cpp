#include "work/ReceivedMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kit/AtomicFile.h"
#include "store/IndexLine.h"
#include "store/MessageFileName.h"
#include "store/StoreLayout.h"
#include "store/TextLines.h"

namespace work {

namespace {

// Kernels and file systems without unnamed files answer these; the batch then writes named files
// at the flush instead.
bool UnnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives the message the name `path`: links its unnamed file there, or (without one) creates the
// named file and writes the text into it. Never replaces a file: EEXIST when the name is taken.
int Place(UnflushedMessage& message, const std::string& path, SaveResult& why) {
  why = SaveResult::NotCreated;
  if (message.fd >= 0) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", message.fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // No /proc, or links refused here: the text is written again, under its name.
    ::close(message.fd);
    message.fd = -1;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = kit::WriteAll(fd, message.text);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(path.c_str());
    why = SaveResult::NotWritten;
    return error == EEXIST ? EIO : error;
  }
  return 0;
}

}  // namespace

SaveResult SaveReceivedMessage(std::string_view text, const std::string& indexPath, store::PendingArrivals& arrivals,
                               std::string& messagePath, std::string& record, kit::Clock& clock) {
  ReceivedBatch batch(indexPath, arrivals, clock);
  const SaveResult added = batch.Add(0, std::string(text));
  if (added != SaveResult::Saved) return added;
  std::vector<UnflushedMessage> failed;
  std::vector<UnflushedMessage> safe = batch.Flush(failed);
  if (safe.empty()) return failed.empty() ? SaveResult::NotWritten : failed.front().outcome;
  messagePath = std::move(safe.front().path);
  record = std::move(safe.front().record);
  return SaveResult::Saved;
}

ReceivedBatch::ReceivedBatch(std::string indexPath, store::PendingArrivals& arrivals, kit::Clock& clock)
    : m_indexPath(std::move(indexPath)), m_arrivals(arrivals), m_clock(clock) {
  const auto slash = m_indexPath.rfind('/');
  if (slash != std::string::npos) m_prefix = m_indexPath.substr(0, slash + 1);
}

ReceivedBatch::~ReceivedBatch() {
  for (auto& message : m_messages)
    if (message.fd >= 0) ::close(message.fd);
}

SaveResult ReceivedBatch::Add(std::int32_t number, std::string text) {
  UnflushedMessage message;
  message.number = number;
  const std::string directory = m_prefix.empty() ? std::string(".") : m_prefix;
  message.fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (message.fd < 0 && !UnnamedFilesUnsupported(errno)) return SaveResult::NotCreated;
  if (message.fd >= 0) {
    if (kit::WriteAll(message.fd, text) != 0) {
      ::close(message.fd);
      return SaveResult::NotWritten;
    }
    // Start the disk writing now, so that the flush finds most of it done.
    ::sync_file_range(message.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  if (m_messages.empty()) m_started = std::chrono::steady_clock::now();
  m_bytes += text.size();
  message.text = std::move(text);
  m_messages.push_back(std::move(message));
  return SaveResult::Saved;
}

std::chrono::steady_clock::duration ReceivedBatch::Age() const {
  return m_messages.empty() ? std::chrono::steady_clock::duration::zero()
                            : std::chrono::steady_clock::now() - m_started;
}

std::vector<UnflushedMessage> ReceivedBatch::Flush(std::vector<UnflushedMessage>& failed) {
  std::vector<UnflushedMessage> messages = std::move(m_messages);
  m_messages.clear();
  m_bytes = 0;
  auto fail = [&](UnflushedMessage& message, SaveResult why) {
    if (message.fd >= 0) ::close(message.fd);
    message.fd = -1;
    if (!message.path.empty() && ::unlink(message.path.c_str()) == 0) m_arrivals.Settled(store::FileNameOf(message.path));
    message.path.clear();
    message.outcome = why;
    failed.push_back(std::move(message));
  };

  // The text first, so that a name never stands for less than the whole message.
  std::vector<UnflushedMessage> named;
  for (auto& message : messages) {
    if (message.fd >= 0 && ::fsync(message.fd) != 0) fail(message, SaveResult::NotWritten);
    else named.push_back(std::move(message));
  }
  // The names in creation order, on the list before any file has one.
  std::vector<UnflushedMessage> placed;
  std::vector<std::string> names;
  for (auto& message : named) {
    if (store::UniqueMessageName(message.path, m_prefix, store::kReceivedExtension, m_clock) != 0) {
      fail(message, SaveResult::NotCreated);
      continue;
    }
    names.push_back(store::FileNameOf(message.path));
    placed.push_back(std::move(message));
  }
  if (!names.empty() && m_arrivals.Add(names) != 0) {
    for (auto& message : placed) {
      message.path.clear();  // never given
      fail(message, SaveResult::NotWritten);
    }
    placed.clear();
  }
  std::vector<UnflushedMessage> flushed;
  for (auto& message : placed) {
    SaveResult why = SaveResult::NotCreated;
    int error = Place(message, message.path, why);
    // Another program made that name since it was chosen (between the look and the link): it comes
    // off the list with the next name's write. Until then a crash would leave that file listed, so
    // the window is kept to these few calls.
    while (error == EEXIST) {
      m_arrivals.Settled(store::FileNameOf(message.path));
      message.path.clear();
      why = SaveResult::NotCreated;
      std::string next;
      if (store::UniqueMessageName(next, m_prefix, store::kReceivedExtension, m_clock) != 0 ||
          m_arrivals.Add({store::FileNameOf(next)}) != 0)
        break;
      message.path = std::move(next);
      error = Place(message, message.path, why);
    }
    if (error == 0) {
      flushed.push_back(std::move(message));
      continue;
    }
    // Place leaves no file behind, so the name is free again.
    if (!message.path.empty()) m_arrivals.Settled(store::FileNameOf(message.path));
    message.path.clear();
    fail(message, why);
  }
  // Every file lives in the same directory; when its entries cannot be flushed, no name is safe.
  if (!flushed.empty() && !kit::SyncDirectoryOf(flushed.front().path)) {
    for (auto& message : flushed) fail(message, SaveResult::NotWritten);
    flushed.clear();
  }
  for (auto& message : flushed) {
    if (message.fd >= 0) ::close(message.fd);
    message.fd = -1;
    std::string path = message.path;
    store::BuildIndexLine(message.text, message.record, path, store::AssignNewName::No);
  }
  return flushed;
}

}  // namespace work
