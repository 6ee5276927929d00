#pragma once
// Ending a background thread object in a test: its destructor (stop, then join) runs on a helper
// thread, so that a thread which does not stop fails the test instead of hanging it.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "kit/Clock.h"
#include "support/WaitFor.h"

namespace work_testing {

// True when the thread was gone within `limit`. Otherwise the clock is moved on until the thread's
// own time-outs end it, and the result is false.
template <class Thread>
bool EndsWithin(std::unique_ptr<Thread>& thread, kit::VirtualClock& clock, std::chrono::milliseconds limit) {
  std::atomic<bool> ended{false};
  std::thread ender([&] {
    thread.reset();
    ended = true;
  });
  const bool inTime = testing_support::WaitFor([&] { return ended.load(); }, limit);
  while (!ended) {
    clock.Advance(std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ender.join();
  return inTime;
}

}  // namespace work_testing
