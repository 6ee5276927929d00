#pragma once
// Naming of message files and the inbox/outbox distinction between them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Clock.h"

namespace store {

// Message files are named "<stamp>.<extension>", the stamp eight upper-case hexadecimal digits. In
// one directory the stamps grow with every name given, so that names sort in the order the files
// were made: a name's stamp is the first free one at or after both the clock (seconds since 1970)
// and one past the newest stamp the directory holds. The newest stamp of a directory is found by
// one scan of it ("*.rcv" and "*.out" in any letter case; other names are not ours) and then kept
// by the process, for all its threads. So a clock set back (a restored machine, a corrected clock)
// or a burst of messages within one second costs no waiting: the names run on past the newest one.
inline constexpr std::uint32_t kLastMessageStamp = 0xFFFFFFFF;

// Fills `name` with `prefix` (a directory path ending in "/", or empty for the working directory)
// and the next name free now. Never waits. When the stamps have run out (errno EOVERFLOW: a name
// past FFFFFFFF would sort before every other), or the directory cannot be looked at (its errno),
// `name` is left empty and the result is -1; otherwise it is 0. The name is not taken until the caller creates the file:
// create it exclusively, or use PlaceMessageFile.
int UniqueMessageName(std::string& name, std::string_view prefix, std::string_view extension,
                      kit::Clock& clock = kit::DefaultClock());

// Gives a new message file a name: calls `place` with names from UniqueMessageName until it returns
// anything but EEXIST (another program made that name first: the next one is tried; nothing is
// ever overwritten). Returns 0 with `name` holding the name placed, -1 (errno set) when
// UniqueMessageName gives none, or the errno `place` returned.
int PlaceMessageFile(std::string& name, std::string_view prefix, std::string_view extension, kit::Clock& clock,
                     const std::function<int(const std::string&)>& place);

// Creates a new message file exclusively (0600, open for writing) under the next name: its
// descriptor, with the path in `path`; or -1 with errno set (EOVERFLOW when no name is left).
int CreateMessageFile(std::string& path, std::string_view prefix, std::string_view extension,
                      kit::Clock& clock = kit::DefaultClock());

// The stamp of a name this program gives ("XXXXXXXX.rcv" or ".out", any letter case), else -1.
std::int64_t MessageStamp(std::string_view fileName);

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
