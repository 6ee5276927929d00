#pragma once
// Turns tracing on for a scope and collects the trace lines in a private file instead of standard
// output; standard output and the trace switch are restored afterwards.
#include <string>

#include "support/TempDir.h"

namespace testing_support {

class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything traced so far.
  std::string Text() const;

 private:
  TempDir m_dir;
  int m_savedOutput = -1;
  bool m_wasOn = false;
};

}  // namespace testing_support
