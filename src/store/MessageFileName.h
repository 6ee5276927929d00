#pragma once
// Naming of message files and the inbox/outbox distinction between them.
#include <string>
#include <string_view>
#include <vector>

#include "kit/Clock.h"

namespace store {

// Fills `name` with "<prefix><time as %08lX>.<extension>" for a file that does not exist yet (the
// caller creates it at once). A name that exists is tried again half a second later, from the clock,
// up to 20 names; then "<prefix>UFILEERR.<extension>" is used. When that file exists too, `name` is
// left empty and the result is -1, so nothing is ever overwritten; otherwise the result is 0.
int UniqueMessageName(std::string& name, std::string_view prefix, std::string_view extension,
                      kit::Clock& clock = kit::DefaultClock());

// "rcv" in any letter case marks a received message; every other extension an outgoing one.
bool IsReceivedMessageFile(std::string_view fileName);

// Which message files a listing takes: "*.out" and "*.rcv", matched in any letter case.
enum MessageFileKinds : unsigned {
  kOutgoingFiles = 1,
  kReceivedFiles = 2,
};

// The regular files of a directory whose extension is one of the selected kinds, sorted by name.
// `except` (a file name) is left out: an outbox index named "*.out" lies among its own messages.
std::vector<std::string> ListMessageFiles(const std::string& directory, unsigned kinds,
                                          std::string_view except = {});

// The path with everything after its last "." replaced by `extension` (the outbox index beside
// the inbox index). A path without "." gets ".extension" appended.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

}  // namespace store
