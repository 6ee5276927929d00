/*
 * Appends one CR LF-ended line to a file under its path lock, and either flushes it at once or,
 * when a DeferredLineSync scope is open on the thread, records the file for a later Flush. The
 * scopes form a per-thread stack through t_deferred: each constructor pushes itself, and its
 * destructor flushes and restores the outer one. Only files whose append succeeded are recorded. A
 * file the append created also has its directory flushed, either at once or at Flush.
 */
#include "store/LineAppend.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AtomicFile.h"
#include "kit/PathLock.h"

namespace store {

namespace {
// The innermost open scope on this thread; null when none is open, so appends flush themselves.
thread_local DeferredLineSync* t_deferred = nullptr;

// Keeps the list free of duplicates, so a run of appends to one index flushes it once.
void RememberOnce(std::vector<std::string>& list, const std::string& path) {
  if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}
}  // namespace

DeferredLineSync::DeferredLineSync() : m_outer(t_deferred) { t_deferred = this; }

DeferredLineSync::~DeferredLineSync() {
  Flush();
  t_deferred = m_outer;
}

DeferredLineSync* DeferredLineSync::Current() { return t_deferred; }

// For a created file the file's own path is stored; Flush hands it to SyncDirectoryOf, which
// flushes the directory it lies in.
void DeferredLineSync::Remember(const std::string& path, bool created) {
  RememberOnce(m_files, path);
  if (created) RememberOnce(m_directories, path);
}

// Each file is reopened by path and fsynced, and only the first errno is kept. Directory failures
// report EIO because SyncDirectoryOf gives only a bool. Both lists are cleared even after a
// failure, so calling Flush again does nothing.
int DeferredLineSync::Flush() {
  int first = 0;
  for (const auto& path : m_files) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      if (::fsync(fd) != 0) err = errno;
      ::close(fd);
    }
    if (err && !first) first = err;
  }
  for (const auto& path : m_directories)
    if (!kit::SyncDirectoryOf(path) && !first) first = EIO;
  m_files.clear();
  m_directories.clear();
  return first;
}

int AppendLineDurably(const std::string& path, std::string_view line) {
  kit::PathLock lock(path);
  struct stat before{};
  // Whether the file existed decides if its new directory entry must be flushed too.
  const bool existed = ::stat(path.c_str(), &before) == 0;
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return err;
  }
  // The size at open is where a torn last line is checked for, and where a failed write is cut
  // back to.
  const off_t size = st.st_size;
  std::string data;
  data.reserve(line.size() + 4);
  if (size > 0) {
    char last = '\n';
    // A last byte other than LF means an earlier append broke off, so CR LF ends that line first;
    // a failed pread leaves `last` at LF and adds nothing.
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') data += "\r\n";
  }
  data += line;
  data += "\r\n";

  int err = kit::WriteAll(fd, data);
  DeferredLineSync* deferred = DeferredLineSync::Current();
  // Inside a deferred scope the fsync is skipped and left to Flush.
  if (!err && !deferred && ::fsync(fd) != 0) err = errno;
  if (err) {
    // Leave no half line behind: the next append would be glued onto it.
    if (::ftruncate(fd, size) == 0) ::fsync(fd);
  }
  if (::close(fd) != 0 && !err) err = errno;
  // Only a successful append is recorded for Flush.
  if (!err && deferred) {
    deferred->Remember(path, !existed);
  } else if (!err && !existed) {
    kit::SyncDirectoryOf(path);
  }
  return err;
}

}  // namespace store
