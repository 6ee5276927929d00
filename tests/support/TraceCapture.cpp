/*
 * Saves the trace switch and a duplicate of standard output, then sends tracing to a file in its
 * own TempDir. The destructor restores both.
 */
#include "support/TraceCapture.h"

#include <cstdio>
#include <unistd.h>

#include "kit/Trace.h"

namespace testing_support {

TraceCapture::TraceCapture() : m_wasOn(kit::TraceEnabled()) {
  // Flushing first writes output buffered before the capture to the original standard output.
  std::fflush(stdout);
  m_savedOutput = ::dup(STDOUT_FILENO);
  kit::StartTraceLog(m_dir / "trace.log");
}

TraceCapture::~TraceCapture() {
  kit::SetTraceEnabled(m_wasOn);
  std::fflush(stdout);
  if (m_savedOutput >= 0) {
    ::dup2(m_savedOutput, STDOUT_FILENO);
    ::close(m_savedOutput);
  }
}

std::string TraceCapture::Text() const {
  // Flushing makes buffered trace lines reach the file before it is read.
  std::fflush(stdout);
  return m_dir.Read("trace.log");
}

}  // namespace testing_support
