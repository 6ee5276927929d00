#pragma once
// Waiting in a test for something another thread or process brings about. The condition is looked
// at about every millisecond until it holds, so a test never bets on how fast another thread is;
// the limit only keeps a broken program from hanging the test, it is no speed check.
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

inline constexpr std::chrono::seconds kPatience{20};

// True as soon as condition() holds; false when it still does not after `limit`.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
