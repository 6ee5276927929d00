#pragma once
// Files the start-up sequence looks after in the working directory.
#include <string>
#include <vector>

namespace shell {

// Copies "ostrsig.org", "ostrtf.org" and "ostradr.org" to "ostr.sig", "ostr.tf" and "ostr.adr"
// where those are missing. Failures are ignored.
void CopyInitialFiles();

// Editor work files ("*.b$$", any letter case) left in a mail directory, sorted by name.
std::vector<std::string> FindEditorWorkFiles(const std::string& userDirectory);

// Creates the profile's mail directory (a trailing "/" is dropped; an existing one is fine).
bool EnsureUserDirectory(const std::string& userDirectory);

}  // namespace shell
