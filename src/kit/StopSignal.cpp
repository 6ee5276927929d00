#include "kit/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace kit {

StopSignal::StopSignal() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

void StopSignal::Raise() {
  if (m_raised.exchange(true, std::memory_order_acq_rel)) return;
  // The counter is never read back, so it stays readable for every later wait.
  const std::uint64_t one = 1;
  if (m_descriptor >= 0) (void)!::write(m_descriptor, &one, sizeof one);
}

}  // namespace kit
