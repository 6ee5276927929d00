#pragma once
// Trace output (command-line option L): printf-style lines written to standard output and flushed at
// once, in order across threads. While tracing is off nothing is even formatted.
#include <string>

namespace kit {

bool TraceEnabled();
void SetTraceEnabled(bool on);

// Points standard output at a newly created private log file and turns tracing on.
// Returns false (tracing stays off) when the file cannot be created.
bool StartTraceLog(const std::string& path);

}  // namespace kit

void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
