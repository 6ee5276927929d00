#pragma once
// Whole-file rewrites that a crash cannot tear: the new content goes to a temporary file beside the
// target, is flushed to disk, and is renamed over the target; then the directory is flushed. Readers
// see the old file or the new one, never half of one. Files are created private (0600).
#include <string>
#include <string_view>

namespace kit {

enum class KeepAttributes { No, Yes };

// Returns 0 on success, else the errno of the step that failed (the target is then unchanged).
// With KeepAttributes::Yes the target's extended attributes are carried over to the new file.
int WriteFileAtomically(const std::string& path, std::string_view content,
                        KeepAttributes keep = KeepAttributes::No);

// Writes all of `data` to the descriptor, going on after partial writes and interruptions. 0, or the
// errno of the write that failed.
int WriteAll(int fd, std::string_view data);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

// Flushes the entries of the directory holding `path` (after creating, renaming or removing a file
// in it). False when the directory could not be opened or flushed.
bool SyncDirectoryOf(const std::string& path);

// Creates a private directory (0700); an existing directory is no error. Returns 0 or errno.
int MakePrivateDirectory(const std::string& path);

}  // namespace kit
