#include "editor/EditorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "compose/TemplateStore.h"
#include "kit/AtomicFile.h"
#include "store/BackupFile.h"

namespace editor {
namespace {

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// A file named through a symbolic link is written where the link points, so that the link stays.
std::string RealTarget(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

int OpenRegular(const std::string& path, int& fd, std::int64_t& size) {
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  else if (!S_ISREG(info.st_mode))
    error = EINVAL;
  else if (info.st_size > kMaxEditedFile)
    error = EFBIG;
  size = info.st_size;
  if (error) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

// Reads `length` bytes from `offset` (all that is there when length is negative).
int ReadRange(int fd, std::int64_t offset, std::int64_t length, std::string& bytes) {
  bytes.clear();
  char block[4096];
  while (length < 0 || std::int64_t(bytes.size()) < length) {
    std::size_t want = sizeof block;
    if (length >= 0) want = std::min<std::size_t>(want, std::size_t(length - std::int64_t(bytes.size())));
    ssize_t n = ::pread(fd, block, want, off_t(offset + std::int64_t(bytes.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    bytes.append(block, std::size_t(n));
    if (std::int64_t(bytes.size()) > kMaxEditedFile) return EFBIG;  // grew while being read
  }
  return length >= 0 && std::int64_t(bytes.size()) != length ? EINVAL : 0;
}

// Writes the pieces to the work file beside `path` and renames it over the file: the file keeps its
// permissions (a new one is private). 0 or the errno; on failure the work file is gone.
int ReplaceFile(const std::string& path, std::initializer_list<std::string_view> pieces) {
  const std::string work = DirectoryOf(path) + kEditorWorkFile;
  mode_t mode = 0600;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  // A work file left by a crash, or planted under that name, is never written through.
  ::unlink(work.c_str());
  int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (std::string_view piece : pieces)
    if (!error) error = kit::WriteAll(fd, piece);
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(work.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(work.c_str());
    return error;
  }
  kit::SyncDirectoryOf(path);
  return 0;
}

}  // namespace

int LoadEditorFile(const std::string& path, std::string& bytes) {
  int fd = -1;
  std::int64_t size = 0;
  if (int error = OpenRegular(path, fd, size)) return error;
  int error = ReadRange(fd, 0, -1, bytes);
  ::close(fd);
  return error;
}

int LoadFileSection(const std::string& path, SectionRange range, std::string& bytes) {
  bytes.clear();
  if (range.start < 0 || range.end < range.start) return EINVAL;
  int fd = -1;
  std::int64_t size = 0;
  if (int error = OpenRegular(path, fd, size)) return error;
  int error = range.end > size ? EINVAL : ReadRange(fd, range.start, range.Length(), bytes);
  ::close(fd);
  return error;
}

int SaveEditorFile(const std::string& path, std::string_view text) {
  const std::string target = RealTarget(path);
  store::BackupFile(target);  // a backup that cannot be made does not stop the save
  return ReplaceFile(target, {text});
}

int SaveFileSection(const std::string& path, SectionRange range, std::string_view expected, std::string_view text) {
  const std::string target = RealTarget(path);
  std::string whole;
  if (int error = LoadEditorFile(target, whole)) return error;
  if (range.start < 0 || range.end < range.start || range.end > std::int64_t(whole.size()) ||
      std::string_view(whole).substr(std::size_t(range.start), std::size_t(range.Length())) != expected)
    return kSectionChanged;
  store::BackupFile(target);
  const std::string_view all(whole);
  return ReplaceFile(target, {all.substr(0, std::size_t(range.start)), text, all.substr(std::size_t(range.end))});
}

bool FindTemplateSection(const std::string& templateFile, const std::string& name, std::string_view expected,
                         SectionRange& range) {
  compose::TemplateStore store(templateFile);
  for (const compose::MessageTemplate& section : store.Sections()) {
    if (section.name != name) continue;
    std::string bytes;
    SectionRange found{section.start, section.end};
    if (LoadFileSection(templateFile, found, bytes) == 0 && bytes == expected) {
      range = found;
      return true;
    }
  }
  return false;
}

}  // namespace editor
