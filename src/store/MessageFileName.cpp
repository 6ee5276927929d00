/*
 * Finds free message file names made of a prefix, eight hex digits and an extension, and creates
 * those files. Each directory, keyed by device, inode and birth time, has a newest stamp shared by
 * the whole process under one mutex. The first request scans the directory for that stamp, and
 * every later name takes a higher one. PlaceMessageFile repeats naming while its placing step
 * reports EEXIST, and CreateMessageFile uses exclusive creation as that step.
 */
#include "store/MessageFileName.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "kit/Directory.h"
#include "kit/Trace.h"
#include "store/StoreLayout.h"

namespace store {
namespace {

constexpr std::int64_t kNoStamp = -1;

// A directory is told apart by its identity, not by how its path is spelt ("mail/" and
// "./mail/" are one directory); the birth time tells a directory made again under a recycled inode
// number from the one that was removed.
struct DirectoryKey {
  std::uint32_t devMajor = 0, devMinor = 0;
  std::uint64_t inode = 0;
  std::int64_t bornSeconds = 0;
  std::uint32_t bornNanoseconds = 0;
  // The defaulted comparison lets the key order the map; where no birth time is reported, both
  // born fields stay at 0.
  auto operator<=>(const DirectoryKey&) const = default;
};

// The newest stamp per directory, for every thread of the process: the retrieval thread, the local
// import and the window thread may name files in one directory at the same time.
std::mutex g_lock;
std::map<DirectoryKey, std::int64_t> g_newest;

std::string DirectoryOf(std::string_view prefix) {
  const auto slash = prefix.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(prefix.substr(0, slash));
}

bool KeyOf(const std::string& directory, DirectoryKey& key) {
  struct statx st{};
  if (::statx(AT_FDCWD, directory.c_str(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &st) != 0) return false;
  if (!S_ISDIR(st.stx_mode)) {
    errno = ENOTDIR;
    return false;
  }
  key.devMajor = st.stx_dev_major;
  key.devMinor = st.stx_dev_minor;
  key.inode = st.stx_ino;
  if (st.stx_mask & STATX_BTIME) {
    key.bornSeconds = st.stx_btime.tv_sec;
    key.bornNanoseconds = st.stx_btime.tv_nsec;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::int64_t NewestStampIn(const std::string& directory) {
  std::int64_t newest = kNoStamp;
  // Names that are no message file give kNoStamp, so an empty directory yields -1 and the first
  // stamp is at least 0.
  for (const auto& name : kit::ListDirectory(directory)) newest = std::max(newest, MessageStamp(name));
  return newest;
}

std::string StampName(std::string_view prefix, std::int64_t stamp, std::string_view extension) {
  char text[16];
  // With prefix "mail/", stamp 0x1A2B and extension "rcv", this gives "mail/00001A2B.rcv".
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(stamp));
  std::string name(prefix);
  name += text;
  name += '.';
  name += extension;
  return name;
}

// Anything but "there is such a name" counts as free: the exclusive creation that follows tells.
bool Exists(const std::string& path) {
  struct stat st{};
  // lstat is used, so even a dangling link holds its name.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

int UniqueMessageName(std::string& name, std::string_view prefix, std::string_view extension, kit::Clock& clock) {
  name.clear();
  const std::string directory = DirectoryOf(prefix);
  DirectoryKey key;
  if (!KeyOf(directory, key)) return -1;
  // The lock is held across the scan and the existence checks, so two threads of the process never
  // take the same stamp in one directory.
  std::lock_guard lock(g_lock);
  auto known = g_newest.find(key);
  if (known == g_newest.end()) known = g_newest.emplace(key, NewestStampIn(directory)).first;
  // With the clock at 100 and the newest known stamp at 150, the first try is 151; a clock ahead
  // of every name wins instead.
  std::int64_t stamp = std::max<std::int64_t>({clock.Now(), known->second + 1, 0});
  // Names made since the scan by another program are passed over, never waited for.
  for (; stamp <= kLastMessageStamp; ++stamp) {
    name = StampName(prefix, stamp, extension);
    if (!Exists(name)) break;
  }
  if (stamp > kLastMessageStamp) {
    TraceLine("No message file name is left in %s after %08lX\n", directory.c_str(),
              static_cast<unsigned long>(std::max<std::int64_t>(known->second, 0)));
    name.clear();
    errno = EOVERFLOW;
    return -1;
  }
  // The stamp used becomes the newest, so the next name here starts above it even if this one is
  // never created.
  known->second = stamp;
  return 0;
}

int PlaceMessageFile(std::string& name, std::string_view prefix, std::string_view extension, kit::Clock& clock,
                     const std::function<int(const std::string&)>& place) {
  for (;;) {
    if (UniqueMessageName(name, prefix, extension, clock) != 0) return -1;
    const int error = place(name);
    // Each retry calls UniqueMessageName again, which starts above the stamp just taken.
    if (error != EEXIST) return error;
  }
}

int CreateMessageFile(std::string& path, std::string_view prefix, std::string_view extension, kit::Clock& clock) {
  int fd = -1;
  const int result = PlaceMessageFile(path, prefix, extension, clock, [&fd](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd < 0 ? errno : 0;
  });
  if (result == 0) return fd;
  // A negative result means naming failed with errno already set; a positive one is the error from
  // open.
  const int error = result < 0 ? errno : result;
  path.clear();
  errno = error;
  return -1;
}

std::int64_t MessageStamp(std::string_view fileName) {
  // For "00001A2B.RCV" the stamp is 0x1A2B, which is 6699; extensions match in any letter case.
  if (fileName.size() != 12 || fileName[8] != '.') return kNoStamp;
  const char* ext = fileName.data() + 9;
  if (::strncasecmp(ext, "rcv", 3) != 0 && ::strncasecmp(ext, "out", 3) != 0) return kNoStamp;
  std::int64_t stamp = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const int digit = HexDigit(fileName[i]);
    if (digit < 0) return kNoStamp;
    stamp = stamp * 16 + digit;
  }
  return stamp;
}

bool IsReceivedMessageFile(std::string_view fileName) {
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = fileName.substr(dot + 1);
  // Only the last dot counts, so "a.b.RCV" is received and "a.rcv.bak" is not.
  return ext.size() == 3 && ::strncasecmp(ext.data(), "rcv", 3) == 0;
}

std::vector<std::string> ListMessageFiles(const std::string& directory, unsigned kinds, std::string_view except) {
  std::vector<std::string> files;
  for (auto& name : kit::ListDirectory(directory)) {
    if (name == except) continue;
    auto dot = name.rfind('.');
    // Only names ending in a dot and three characters pass. The kinds bits then pick "out" or
    // "rcv", and only regular files are kept, in the order ListDirectory gives.
    if (dot == std::string::npos || name.size() - dot != 4) continue;
    const char* ext = name.c_str() + dot + 1;
    bool wanted = ((kinds & kOutgoingFiles) && ::strncasecmp(ext, "out", 3) == 0) ||
                  ((kinds & kReceivedFiles) && ::strncasecmp(ext, "rcv", 3) == 0);
    if (wanted && kit::IsRegularFile(directory + "/" + name)) files.push_back(std::move(name));
  }
  return files;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  std::string out(path);
  // A dot before the last slash belongs to a directory: "a.d/file" gets a new extension added,
  // while "x.rcv" given "out" becomes "x.out".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    out += '.';
  else
    out.resize(dot + 1);
  out += extension;
  return out;
}

}  // namespace store
