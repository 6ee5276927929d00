/*
 * Sleeps in steps of at most 200 ms and checks the stop signal before each one, so 450 ms runs as
 * 200, 200 and 50.
 */
#include "work/StoppableSleep.h"

#include <algorithm>

namespace work {

bool SleepUnlessStopped(kit::Clock& clock, std::chrono::milliseconds duration, const kit::StopSignal& stop) {
  constexpr std::chrono::milliseconds kStep{200};
  while (duration.count() > 0) {
    if (stop.Raised()) return false;
    const auto step = std::min(duration, kStep);
    clock.Sleep(step);
    duration -= step;
  }
  return !stop.Raised();
}

}  // namespace work
