/*
 * Supplies time through the Clock interface. RealClock reads the system clocks. VirtualClock keeps
 * its own millisecond count, which only Advance, Set or Sleep move, and one mutex guards it.
 * DefaultClock returns the process-wide clock, and SetDefaultClock swaps it.
 */
#include "kit/Clock.h"

#include <atomic>
#include <thread>

namespace kit {

std::time_t RealClock::Now() const { return std::time(nullptr); }

std::int64_t RealClock::Milliseconds() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

VirtualClock::VirtualClock(std::time_t start, SleepMode mode) : m_ms(std::int64_t(start) * 1000), m_mode(mode) {}

std::time_t VirtualClock::Now() const {
  std::lock_guard lock(m_lock);
  // Truncates: a clock started at 100 s and advanced by 1500 ms holds 101500, and Now gives 101.
  return std::time_t(m_ms / 1000);
}

std::int64_t VirtualClock::Milliseconds() const {
  std::lock_guard lock(m_lock);
  return m_ms;
}

void VirtualClock::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(m_lock);
  ++m_sleepCalls;
  if (m_mode == SleepMode::AdvanceOnSleep) {
    m_ms += duration.count();
    m_moved.notify_all();
    return;
  }
  // In the other mode the thread blocks until Advance or Set from another thread carries the count
  // to its wake time; Sleepers counts the threads waiting here.
  std::int64_t wake = m_ms + duration.count();
  ++m_sleepers;
  m_moved.notify_all();
  m_moved.wait(lock, [&] { return m_ms >= wake; });
  --m_sleepers;
}

void VirtualClock::Advance(std::chrono::milliseconds duration) {
  std::lock_guard lock(m_lock);
  m_ms += duration.count();
  m_moved.notify_all();
}

void VirtualClock::Set(std::time_t seconds) {
  std::lock_guard lock(m_lock);
  m_ms = std::int64_t(seconds) * 1000;
  m_moved.notify_all();
}

int VirtualClock::SleepCalls() const {
  std::lock_guard lock(m_lock);
  return m_sleepCalls;
}

int VirtualClock::Sleepers() const {
  std::lock_guard lock(m_lock);
  return m_sleepers;
}

namespace {
RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};
}  // namespace

Clock& DefaultClock() { return *g_clock.load(); }

// Null restores the real clock; any other clock is held only by pointer and must outlive its use.
void SetDefaultClock(Clock* clock) { g_clock.store(clock ? clock : &g_realClock); }

}  // namespace kit
