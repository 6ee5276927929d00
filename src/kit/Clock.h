#pragma once
// The program's clock. Everything that names files from the time, waits between retries or ticks
// through a loop asks a Clock, so that tests can run minutes of program time in no real time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace kit {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1 January 1970.
  virtual std::time_t Now() const = 0;
  // Milliseconds on a monotonic scale, for measuring intervals.
  virtual std::int64_t Milliseconds() const = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class RealClock final : public Clock {
 public:
  std::time_t Now() const override;
  std::int64_t Milliseconds() const override;
  void Sleep(std::chrono::milliseconds duration) override;
};

// A clock that only moves when told to.
//   AdvanceOnSleep: Sleep() moves the clock forward by the duration and returns at once, which suits
//                   single-threaded code that waits between attempts.
//   WaitForAdvance: Sleep() blocks until another thread has advanced the clock past the wake-up time,
//                   which lets a test step a background loop tick by tick.
class VirtualClock final : public Clock {
 public:
  enum class SleepMode { AdvanceOnSleep, WaitForAdvance };

  explicit VirtualClock(std::time_t start = 0, SleepMode mode = SleepMode::AdvanceOnSleep);

  std::time_t Now() const override;
  std::int64_t Milliseconds() const override;
  void Sleep(std::chrono::milliseconds duration) override;

  void Advance(std::chrono::milliseconds duration);
  void Set(std::time_t seconds);
  // Number of Sleep() calls so far, and how many threads are asleep right now.
  int SleepCalls() const;
  int Sleepers() const;

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_moved;
  std::int64_t m_ms;
  SleepMode m_mode;
  int m_sleepCalls = 0;
  int m_sleepers = 0;
};

// The clock the program uses where no other is passed in. Tests may replace it for their duration.
Clock& DefaultClock();
void SetDefaultClock(Clock* clock);  // null restores the real clock

}  // namespace kit
