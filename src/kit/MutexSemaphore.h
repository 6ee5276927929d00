#pragma once
// bMutexSemaphore: a mutex with Request / Release.
//
// Waiting threads are served first come, first served. The send and print threads depend on that:
// the window thread holds their gate and, to let the thread take one pass, releases it and queues for
// it again (ReleaseAndRequestAgain); a plain mutex could hand it straight back to the window thread. Like the
// platform semaphores it stands in for, the owner may request it again (the count nests).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class bMutexSemaphore {
 public:
  bMutexSemaphore() = default;
  bMutexSemaphore(const bMutexSemaphore&) = delete;
  bMutexSemaphore& operator=(const bMutexSemaphore&) = delete;

  void Request();
  // Returns false when the semaphore could not be had within the time-out.
  bool Request(std::chrono::milliseconds timeout);
  bool TryRequest();
  // Returns false (and does nothing) when the calling thread does not own the semaphore.
  bool Release();
  // The turnstile step: releases the semaphore and queues for it again in one step, so that every
  // thread already waiting gets its turn first. Plain Release() followed by Request() leaves a gap in
  // which a busy waiter could take several turns before this thread is queued again. The owner's
  // nesting depth is kept.
  bool ReleaseAndRequestAgain();
  bool IsOwnedByCurrentThread() const;
  // Threads queued in Request() right now.
  int Waiting() const;

 private:
  bool TakeIfFreeLocked();
  void WaitForTurnLocked(std::unique_lock<std::mutex>& lock, std::uint64_t ticket, int depth);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::thread::id m_owner;
  int m_depth = 0;
  std::uint64_t m_nextTicket = 0;   // handed to the next waiter
  std::uint64_t m_serving = 0;      // the ticket whose holder may take the semaphore next
};

// Holds a semaphore for a scope.
class SemaphoreHold {
 public:
  explicit SemaphoreHold(bMutexSemaphore& sem) : m_sem(sem) { m_sem.Request(); }
  ~SemaphoreHold() { m_sem.Release(); }
  SemaphoreHold(const SemaphoreHold&) = delete;
  SemaphoreHold& operator=(const SemaphoreHold&) = delete;

 private:
  bMutexSemaphore& m_sem;
};
