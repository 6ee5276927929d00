#include "store/PendingArrivals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "kit/AtomicFile.h"
#include "kit/Trace.h"
#include "store/AsciiCase.h"
#include "store/MailEntry.h"
#include "store/MessageFileName.h"
#include "store/SafeName.h"
#include "store/TextLines.h"

namespace store {
namespace {

// True when `fd` is still the file at `path`: an owner that finished removes its list while
// holding the lock, so a lock taken on the old file would guard nothing.
bool StillAt(int fd, const std::string& path) {
  struct stat open{}, named{};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool ReadFrom(int fd, std::string& content) {
  content.clear();
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

// Adds the lower-cased file name of every index line of `path` to `names`. A missing index names
// nothing; one that cannot be read may name anything: false.
bool AddIndexedNames(const std::string& path, std::unordered_set<std::string>& names) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  std::string index;
  if (!kit::ReadWholeFile(path, index)) return false;
  std::size_t at = 0;
  while (at < index.size()) {
    std::size_t end = index.find('\n', at);
    if (end == std::string::npos) end = index.size();
    std::string_view line(index.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto entry = ParseIndexLine(line, 0)) names.insert(AsciiLowerCase(entry->fileName()));
  }
  return true;
}

// Removes the unindexed files the locked list `fd` names. False (nothing removed) when an index
// cannot be read.
bool RemoveListed(int fd, const std::string& indexPath, int& removed) {
  removed = 0;
  std::string content;
  if (!ReadFrom(fd, content)) return false;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < content.size();) {
    std::size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();  // a torn last line
    lines.push_back(content.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2) return true;

  // The index the list was written for, and the one it is reached by now (the index file name is a
  // setting): a name either of them, or their outbox twins, holds stays.
  std::unordered_set<std::string> indexed;
  std::vector<std::string> indexes{indexPath};
  if (IsPlainName(lines[0]) && lines[0] != FileNameOf(indexPath)) indexes.push_back(ReplaceFileName(indexPath, lines[0]));
  for (const auto& index : indexes)
    if (!AddIndexedNames(index, indexed) || !AddIndexedNames(ReplaceExtension(index, "out"), indexed)) {
      TraceLine("Unfinished arrivals of %s kept: its index cannot be read\n", indexPath.c_str());
      return false;
    }

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    if (MessageStamp(name) < 0 || !IsReceivedMessageFile(name) || indexed.count(AsciiLowerCase(name))) continue;
    if (::unlink(ReplaceFileName(indexPath, name).c_str()) == 0) {
      TraceLine("Unindexed %s of an unfinished check removed\n", name.c_str());
      ++removed;
    }
  }
  if (removed > 0) kit::SyncDirectoryOf(indexPath);
  return true;
}

}  // namespace

std::string PendingArrivalsPath(const std::string& indexPath) { return ReplaceExtension(indexPath, "pnd"); }

int RemoveInterruptedArrivals(const std::string& indexPath) {
  const std::string path = PendingArrivalsPath(indexPath);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  int removed = 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, path) && RemoveListed(fd, indexPath, removed)) {
    ::unlink(path.c_str());
    kit::SyncDirectoryOf(path);
  }
  ::close(fd);
  return removed;
}

std::unique_ptr<PendingArrivals> PendingArrivals::Take(const std::string& indexPath) {
  const std::string path = PendingArrivalsPath(indexPath);
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool created = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed by its owner in between
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    if (!StillAt(fd, path)) {
      ::close(fd);
      continue;
    }
    // Held by nobody until now: whatever it lists was left by a check that did not finish.
    int removed = 0;
    int error = 0;
    if (!RemoveListed(fd, indexPath, removed)) error = EIO;
    else if (::ftruncate(fd, 0) != 0) error = errno;
    // The list's own name must be on disk before any name it guards is.
    else if (created && !kit::SyncDirectoryOf(path)) error = EIO;
    if (error) {
      if (created) ::unlink(path.c_str());
      ::close(fd);
      errno = error;
      return nullptr;
    }
    return std::unique_ptr<PendingArrivals>(new PendingArrivals(path, FileNameOf(indexPath), fd));
  }
  errno = EAGAIN;
  return nullptr;
}

PendingArrivals::PendingArrivals(std::string path, std::string indexName, int fd)
    : m_path(std::move(path)), m_indexName(std::move(indexName)), m_fd(fd) {}

PendingArrivals::~PendingArrivals() {
  // Removed while still locked, so that nobody takes the lock of a file that is gone. Whatever is
  // still pending stays listed for the next taker to settle against the index.
  if (m_pending.empty()) ::unlink(m_path.c_str());
  ::close(m_fd);
}

void PendingArrivals::Settled(const std::string& name) {
  auto listed = std::find(m_pending.begin(), m_pending.end(), name);
  if (listed != m_pending.end()) m_pending.erase(listed);
}

int PendingArrivals::Add(const std::vector<std::string>& names) {
  auto write = [this] {
    std::string content = m_indexName + "\n";
    for (const auto& name : m_pending) content += name + "\n";
    // Emptied first: a write torn by a crash then leaves a prefix of this content, never a mix of
    // this content and the last.
    if (::ftruncate(m_fd, 0) != 0) return errno;
    std::string_view rest(content);
    for (off_t at = 0; !rest.empty();) {
      const ssize_t n = ::pwrite(m_fd, rest.data(), rest.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      rest.remove_prefix(static_cast<std::size_t>(n));
      at += n;
    }
    return ::fdatasync(m_fd) == 0 ? 0 : errno;
  };
  const std::size_t before = m_pending.size();
  m_pending.insert(m_pending.end(), names.begin(), names.end());
  const int error = write();
  if (error) {
    // None of these names will be given; the list goes back to what is still pending.
    m_pending.resize(before);
    write();
  }
  return error;
}

}  // namespace store
