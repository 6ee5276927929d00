#pragma once
// A window for tests: it keeps every message posted to it, in order, and lets a test wait for one.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/Window.h"

namespace testing_support {

class RecordingWindow final : public kit::Window {
 public:
  ~RecordingWindow() override { StopPosts(); }

  // Takes every message received so far.
  std::vector<kit::PostedMessage> Take();
  // Waits (real time) until a message with this id arrives and takes it, with everything before it.
  std::optional<kit::PostedMessage> WaitFor(int id, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::size_t Count() const;

 protected:
  void Enqueue(kit::PostedMessage message) override;

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<kit::PostedMessage> m_messages;
};

}  // namespace testing_support
