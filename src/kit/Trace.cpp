/*
 * Trace output behind one switch and one lock: TraceLine formats nothing while tracing is off, and
 * the lock keeps lines whole across threads and apart from the swap of standard output in
 * StartTraceLog.
 */
#include "kit/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace kit {
namespace {
std::atomic<bool> g_traceOn{false};
std::mutex g_traceLock;
}  // namespace

bool TraceEnabled() { return g_traceOn.load(std::memory_order_relaxed); }

void SetTraceEnabled(bool on) { g_traceOn.store(on, std::memory_order_relaxed); }

bool StartTraceLog(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::lock_guard lock(g_traceLock);
  // Output still buffered reaches the old target before the swap.
  std::fflush(stdout);
  bool ok = ::dup2(fd, STDOUT_FILENO) >= 0;
  ::close(fd);
  // Tracing turns on only once the log really receives standard output.
  if (ok) SetTraceEnabled(true);
  return ok;
}

}  // namespace kit

void TraceLine(const char* format, ...) {
  if (!kit::TraceEnabled()) return;
  std::lock_guard lock(kit::g_traceLock);
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}
