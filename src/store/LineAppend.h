#pragma once
// Adding one line to the end of an index file without rewriting it.
#include <string>
#include <string_view>

namespace store {

// Appends `line` and CR LF to the file (created 0600 when missing) in one write, then flushes it to
// disk. When the file does not end in a line end (a torn earlier append), one is written first so
// that the new line stands on its own. A failed write is cut off again, leaving the file as it was.
// Returns 0, or the errno of the step that failed.
int AppendLineDurably(const std::string& path, std::string_view line);

}  // namespace store
