/*
 * Keeps the messages posted to the window in a mutex-guarded vector. Enqueue appends a message and
 * wakes waiters, Take empties the vector, and WaitFor blocks on the condition variable until a
 * message with the wanted id is present.
 */
#include "support/RecordingWindow.h"

namespace testing_support {

void RecordingWindow::Enqueue(kit::PostedMessage message) {
  std::lock_guard lock(m_lock);
  m_messages.push_back(std::move(message));
  m_arrived.notify_all();
}

std::vector<kit::PostedMessage> RecordingWindow::Take() {
  std::lock_guard lock(m_lock);
  return std::exchange(m_messages, {});
}

std::optional<kit::PostedMessage> RecordingWindow::WaitFor(int id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_lock);
  std::optional<kit::PostedMessage> found;
  m_arrived.wait_for(lock, timeout, [&] {
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
      if (it->id == id) {
        found = std::move(*it);
        // Earlier messages are dropped with the found one: with ids 3, 7, 5 queued, waiting for 7
        // leaves only 5.
        m_messages.erase(m_messages.begin(), it + 1);
        return true;
      }
    }
    return false;
  });
  return found;
}

std::size_t RecordingWindow::Count() const {
  std::lock_guard lock(m_lock);
  return m_messages.size();
}

}  // namespace testing_support
