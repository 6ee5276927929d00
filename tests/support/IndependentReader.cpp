/*
 * ReadWithPython writes the message to read.eml, runs the Python reader on it and returns its
 * standard output. A nonzero exit fails the test without stopping it.
 */
#include "support/IndependentReader.h"

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace testing_support {

std::string ReadWithPython(const TempDir& dir, const std::string& message) {
  dir.Write("read.eml", message);
  ProgramOutcome outcome = ProgramRun("/usr/bin/python3").Args({READ_MIME_SCRIPT, dir / "read.eml"}).Run();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  return outcome.outputText;
}

// Escapes only quote, backslash, newline, tab and CR; every other byte passes through unchanged.
std::string Json(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace testing_support
