#include "work/RunGate.h"

namespace work {

void RunGate::Open() {
  m_requested = true;
  // The turnstile: the waiting thread takes the gate and lets it go at once, while this thread
  // queues for it behind.
  if (m_gate.IsOwnedByCurrentThread()) m_gate.ReleaseAndRequestAgain();
}

void RunGate::WaitForTurn() {
  if (m_requested.exchange(false)) return;
  m_gate.Request();
  m_gate.Release();
  m_requested = false;
}

void RunGate::Unblock() {
  m_requested = true;
  if (m_gate.IsOwnedByCurrentThread()) m_gate.Release();
}

}  // namespace work
