/*
 * Implements a recursive ticket lock: a new owner draws m_nextTicket and waits until m_serving
 * reaches it and m_depth is zero, all under m_lock with one condition variable woken by
 * notify_all. Re-entry by the owner only raises m_depth, and only the outermost Release frees the
 * semaphore.
 */
#include "kit/MutexSemaphore.h"

// Succeeds only for the thread already holding it; every first acquisition goes through a ticket.
bool bMutexSemaphore::TakeIfFreeLocked() {
  auto self = std::this_thread::get_id();
  if (m_depth > 0 && m_owner == self) {
    ++m_depth;
    return true;
  }
  return false;
}

void bMutexSemaphore::Request() {
  std::unique_lock lock(m_lock);
  if (TakeIfFreeLocked()) return;
  WaitForTurnLocked(lock, m_nextTicket++, 1);
}

void bMutexSemaphore::WaitForTurnLocked(std::unique_lock<std::mutex>& lock, std::uint64_t ticket, int depth) {
  // notify_all wakes every waiter, but only the holder of the ticket equal to m_serving proceeds:
  // with tickets 0, 1 and 2 queued and m_serving 0, ticket 0 wins and m_serving becomes 1.
  m_changed.wait(lock, [&] { return m_depth == 0 && m_serving == ticket; });
  ++m_serving;
  m_owner = std::this_thread::get_id();
  m_depth = depth;
  m_changed.notify_all();
}

bool bMutexSemaphore::ReleaseAndRequestAgain() {
  std::unique_lock lock(m_lock);
  if (m_depth == 0 || m_owner != std::this_thread::get_id()) return false;
  int depth = m_depth;
  // The new ticket is drawn before the release, so every thread already queued holds a lower
  // ticket and is served first; the saved depth is restored when this thread's turn comes back.
  std::uint64_t ticket = m_nextTicket++;
  m_depth = 0;
  m_owner = std::thread::id();
  m_changed.notify_all();
  WaitForTurnLocked(lock, ticket, depth);
  return true;
}

bool bMutexSemaphore::Request(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_lock);
  if (TakeIfFreeLocked()) return true;
  // A waiter that gives up must not leave a hole in the ticket sequence, so a timed request only
  // queues when nobody else waits and takes the semaphore the moment it is free.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The timed path never holds an outstanding ticket: it waits until the semaphore is free and
  // nobody is queued, then draws and serves its ticket in one step. A zero time-out checks the
  // predicate once.
  bool got = m_changed.wait_until(lock, deadline, [&] { return m_depth == 0 && m_serving == m_nextTicket; });
  if (!got) return false;
  ++m_nextTicket;
  ++m_serving;
  m_owner = std::this_thread::get_id();
  m_depth = 1;
  return true;
}

bool bMutexSemaphore::TryRequest() { return Request(std::chrono::milliseconds(0)); }

bool bMutexSemaphore::Release() {
  std::lock_guard lock(m_lock);
  if (m_depth == 0 || m_owner != std::this_thread::get_id()) return false;
  // Only the outermost release clears the owner and wakes waiters.
  if (--m_depth == 0) {
    m_owner = std::thread::id();
    m_changed.notify_all();
  }
  return true;
}

bool bMutexSemaphore::IsOwnedByCurrentThread() const {
  std::lock_guard lock(m_lock);
  return m_depth > 0 && m_owner == std::this_thread::get_id();
}

int bMutexSemaphore::Waiting() const {
  std::lock_guard lock(m_lock);
  // Tickets drawn but not yet served; the current owner's ticket has already been served, so it is
  // not counted.
  return int(m_nextTicket - m_serving);
}
