#pragma once
// Long sleeps of the background threads, cut into short steps so that a thread whose owner is
// going away notices its stop flag within a fifth of a second instead of at the end of its nap.
#include <chrono>

#include "kit/Clock.h"
#include "kit/StopSignal.h"

namespace work {

// Sleeps for `duration` on `clock`, or less once `stop` is set. True when it slept the whole time.
bool SleepUnlessStopped(kit::Clock& clock, std::chrono::milliseconds duration, const kit::StopSignal& stop);

}  // namespace work
