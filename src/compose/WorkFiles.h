#pragma once
// The work files ("*.b$$") that keep a message being written safe from a crash: each writing form
// saves its text under its own name in the user's mail directory; a normal close deletes the file,
// a crash leaves it for the next start to offer back.
#include <string>
#include <string_view>

namespace compose {

// "<directory>/<first three characters of the form name><number>.b$$", e.g. "mail/Out2.b$$".
std::string WorkFileName(std::string_view directory, std::string_view formName, int number);

// Replaces the work file atomically: the new text goes to a temporary file beside it, is flushed to
// disk and renamed over it, so a crash or a full disk leaves the previous copy whole. Returns 0, or
// the errno of the step that failed (the previous copy is then unchanged).
int SaveWorkFile(const std::string& path, std::string_view text);

}  // namespace compose
