#pragma once
// The delivery hook: an executable "ldarcvd" beside the program or in the user's data directory,
// started after each delivery with
// the recipient's user name and the new message file's path as its two arguments. It runs on its
// own (own process group, no terminal streams of ours) and is not waited for.
#include <string>
#include <vector>

namespace lda {

inline constexpr const char* kHookName = "ldarcvd";

// The path of the first executable regular file of that name in `directories` (each ending in
// "/"); empty when there is none.
std::string FindHook(const std::vector<std::string>& directories);

// Starts the hook; the arguments reach it as they are, never through a shell. The result is 0
// or the error number; a hook that cannot run is not a failed delivery.
int StartHook(const std::string& hookPath, const std::string& user, const std::string& messagePath);

}  // namespace lda
