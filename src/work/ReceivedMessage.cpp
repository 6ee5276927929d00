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

// Creates the file exclusively under a fresh name and writes the text; the descriptor stays open.
SaveResult WriteReceivedFile(std::string_view text, const std::string& indexPath, std::string& messagePath,
                             std::string& record, kit::Clock& clock, int& fd) {
  fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    messagePath = indexPath;
    record.clear();
    if (store::BuildIndexLine(text, record, messagePath, store::AssignNewName::Yes, clock) != 0)
      return SaveResult::NotCreated;
    fd = ::open(messagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return SaveResult::NotCreated;
  }
  if (fd < 0) return SaveResult::NotCreated;
  if (kit::WriteAll(fd, text) != 0) {
    ::close(fd);
    fd = -1;
    ::unlink(messagePath.c_str());
    return SaveResult::NotWritten;
  }
  return SaveResult::Saved;
}

}  // namespace

SaveResult SaveReceivedMessage(std::string_view text, const std::string& indexPath, std::string& messagePath,
                               std::string& record, kit::Clock& clock) {
  int fd = -1;
  const SaveResult written = WriteReceivedFile(text, indexPath, messagePath, record, clock, fd);
  if (written != SaveResult::Saved) return written;
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed || !kit::SyncDirectoryOf(messagePath)) {
    ::unlink(messagePath.c_str());
    return SaveResult::NotWritten;
  }
  return SaveResult::Saved;
}

ReceivedBatch::~ReceivedBatch() {
  for (auto& message : m_messages) {
    ::close(message.fd);
    ::unlink(message.path.c_str());
  }
}

SaveResult ReceivedBatch::Add(std::int32_t number, std::string text, const std::string& indexPath, kit::Clock& clock) {
  UnflushedMessage message;
  message.number = number;
  const SaveResult written = WriteReceivedFile(text, indexPath, message.path, message.record, clock, message.fd);
  if (written != SaveResult::Saved) return written;
  // Start the disk writing now, so that the flush finds most of it done.
  ::sync_file_range(message.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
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
  std::vector<UnflushedMessage> flushed;
  for (auto& message : messages) {
    const bool synced = ::fsync(message.fd) == 0;
    const bool closed = ::close(message.fd) == 0;
    message.fd = -1;
    (synced && closed ? flushed : failed).push_back(std::move(message));
  }
  // Every file lives in the same directory; when its entries cannot be flushed, no name is safe.
  if (!flushed.empty() && !kit::SyncDirectoryOf(flushed.front().path)) {
    for (auto& message : flushed) failed.push_back(std::move(message));
    flushed.clear();
  }
  for (const auto& message : failed) ::unlink(message.path.c_str());
  return flushed;
}

}  // namespace work
