#pragma once
// One running instance per working directory: the first process takes an advisory lock on a lock file
// there and holds it until it ends (also when it crashes, so no stale lock is ever left).
#include <ostream>
#include <string>

namespace shell {

// True when another process already holds the lock for this module name. Any other failure (the lock
// file cannot be created) counts as not running.
bool IsAlreadyRunning(const std::string& moduleName);

// The program entry's first step: false (after writing "Ostrail is already running.\n" to `err`) when
// another instance runs here.
bool ClaimSingleInstance(std::ostream& err, const std::string& moduleName = "OSTR");

}  // namespace shell
