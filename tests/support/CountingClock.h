#pragma once
// A virtual clock that counts how often its time is read. A thread that waits with a time-out takes
// its deadline from the clock, then reads it again at every look: a test waits for those reads
// (WaitForReads) instead of sleeping, to know that the deadline is taken before it moves the clock,
// and that the waiter has looked at the moved clock and is still waiting.
#include <atomic>
#include <chrono>

#include "kit/Clock.h"
#include "support/WaitFor.h"

namespace testing_support {

class CountingClock final : public kit::Clock {
 public:
  std::time_t Now() const override { return m_clock.Now(); }
  std::int64_t Milliseconds() const override {
    ++m_reads;
    return m_clock.Milliseconds();
  }
  void Sleep(std::chrono::milliseconds duration) override { m_clock.Sleep(duration); }
  void Advance(std::chrono::milliseconds duration) { m_clock.Advance(duration); }

  int Reads() const { return m_reads; }
  // Waits until the clock has been read `count` more times from now. Each of those reads began after
  // this call, so it saw every Advance made before it; with two, the waiter has also come back for
  // another look after the first, so the first did not end its wait.
  bool WaitForReads(int count = 2) {
    const int until = m_reads + count;
    return WaitFor([&] { return m_reads >= until; });
  }

 private:
  kit::VirtualClock m_clock;
  mutable std::atomic<int> m_reads{0};
};

}  // namespace testing_support
