#pragma once
// Backup copies taken before a data file is rewritten as a whole.
#include <string>

namespace store {

// Copies the file to "<path>-bak" beside it, replacing an older backup. When that copy fails, copies
// it to "Backups$/<path>" instead (creating the directories on the way). Returns 1 when either copy
// succeeded, 0 otherwise; callers rewrite the file anyway.
int BackupFile(const std::string& path);

}  // namespace store
