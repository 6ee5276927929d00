#pragma once
// A request to stop, raised by one thread and seen by another: polled between steps (Raised), and
// readable on a descriptor so that a thread blocked in poll() on a socket wakes the moment it is
// raised instead of at the end of its network time-out.
//
// Once raised it stays raised; a new conversation that must be stoppable on its own takes a new
// signal.
#include <atomic>

namespace kit {

class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Safe from any thread, any number of times.
  void Raise();
  bool Raised() const { return m_raised.load(std::memory_order_acquire); }
  // Becomes readable when raised and stays so; −1 when the system gave no descriptor (then waits
  // see the request at their next look at Raised(), a poll slice later).
  int Descriptor() const { return m_descriptor; }

 private:
  std::atomic<bool> m_raised{false};
  int m_descriptor = -1;
};

}  // namespace kit
