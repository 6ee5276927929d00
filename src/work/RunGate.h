#pragma once
// The gate of a queue thread (send, print): the window thread holds it between passes; the queue
// thread waits at it and, once let through, makes one pass over its queue.
#include <atomic>

#include "kit/MutexSemaphore.h"

namespace work {

class RunGate {
 public:
  // Taken by the constructing (window) thread, which keeps it.
  RunGate() { m_gate.Request(); }
  RunGate(const RunGate&) = delete;
  RunGate& operator=(const RunGate&) = delete;

  // Window thread: lets the queue thread through once. A request that comes while the queue thread
  // is not waiting (still in a pass, or not yet at the gate) is remembered, so it is never lost.
  void Open();
  // Queue thread: returns when it may make its next pass.
  void WaitForTurn();
  // Window thread, at the end: lets a waiting queue thread run to its stop check.
  void Unblock();

 private:
  bMutexSemaphore m_gate;
  std::atomic<bool> m_requested{false};
};

}  // namespace work
