#pragma once
// Python's standard email package as an independent MIME reader: what a recipient gets from a
// message we wrote, a line each (see read_mime.py beside this file).
#include <string>
#include <string_view>

#include "support/TempDir.h"

namespace testing_support {

// The reader's lines for `message` (CRLF or LF line ends), written to a file in `dir` first.
std::string ReadWithPython(const TempDir& dir, const std::string& message);

// `value` as the reader prints a string: json.dumps(value, ensure_ascii=False).
std::string Json(std::string_view value);

}  // namespace testing_support
