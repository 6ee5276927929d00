#include "lda/Delivery.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "lda/MessageContent.h"
#include "lda/MessageFileName.h"

namespace lda {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  void Reset(int fd) {
    Close();
    m_fd = fd;
  }
  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  // Returns the result of close(2); the descriptor is gone either way.
  int Close() {
    int rc = 0;
    if (m_fd >= 0) rc = ::close(m_fd);
    m_fd = -1;
    return rc;
  }

 private:
  int m_fd;
};

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads and drops what is left of the input after an early end, so that a writer feeding us
// through a pipe does not see a broken pipe and take the delivery for failed.
void Drain(int fd, std::vector<char>& buffer) {
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

// Copies the whole input through the content rules into `out` and syncs it.
DeliveryStatus CopyContent(int in, int out, int& error) {
  MessageContentFilter filter;
  std::vector<char> buffer(kChunk);
  std::string pending;
  pending.reserve(kChunk * 2 + 2);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return DeliveryStatus::ReadFailed;
    }
    if (n == 0) break;
    bool more = filter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), pending);
    if (pending.size() >= kChunk) {
      if (!WriteAll(out, pending.data(), pending.size(), error)) return DeliveryStatus::WriteFailed;
      pending.clear();
    }
    if (!more) {
      Drain(in, buffer);
      break;
    }
  }
  filter.Finish(pending);
  if (!WriteAll(out, pending.data(), pending.size(), error)) return DeliveryStatus::WriteFailed;
  if (::fsync(out) != 0) {
    error = errno;
    return DeliveryStatus::WriteFailed;
  }
  return DeliveryStatus::Delivered;
}

bool UnnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

DeliveryResult Failure(DeliveryStatus status, std::string path, int error) {
  DeliveryResult result;
  result.status = status;
  result.path = std::move(path);
  result.error = error;
  return result;
}

// Gives the complete unnamed file `fd` the first free candidate name in `dir`. linkat refuses an
// existing name just as O_EXCL does, so two agents can never take the same one.
DeliveryResult LinkUnderFreeName(int fd, int dir, const DeliveryRequest& request) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  std::time_t now = request.clock(nullptr);
  for (int attempt = 0; attempt < kNameCandidates; ++attempt) {
    std::string name = MessageFileName(now, attempt);
    if (::linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return Failure(DeliveryStatus::Delivered, request.directory + name, 0);
    if (errno != EEXIST) return Failure(DeliveryStatus::CreateFailed, request.directory + name, errno);
  }
  return Failure(DeliveryStatus::NamesTaken, request.directory + MessageFileName(now, 0), EEXIST);
}

DeliveryResult CreateUnderFreeName(FileDescriptor& file, int dir, const DeliveryRequest& request) {
  std::time_t now = request.clock(nullptr);
  for (int attempt = 0; attempt < kNameCandidates; ++attempt) {
    std::string name = MessageFileName(now, attempt);
    file.Reset(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Valid()) return Failure(DeliveryStatus::Delivered, request.directory + name, 0);
    if (errno != EEXIST) return Failure(DeliveryStatus::CreateFailed, request.directory + name, errno);
  }
  return Failure(DeliveryStatus::NamesTaken, request.directory + MessageFileName(now, 0), EEXIST);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

DeliveryResult DeliverMessage(const DeliveryRequest& request) {
  std::string directory = request.directory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  ::mkdir(directory.c_str(), 0700);  // an existing directory is fine; opening it below tells the rest

  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return Failure(DeliveryStatus::CreateFailed, request.directory, errno);

  FileDescriptor file;
  Staging staging = request.staging;
  if (staging == Staging::Unnamed) {
    file.Reset(::openat(dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!file.Valid()) {
      if (!UnnamedFilesUnsupported(errno)) return Failure(DeliveryStatus::CreateFailed, request.directory, errno);
      staging = Staging::Direct;
    }
  }

  DeliveryResult named;
  int error = 0;
  if (staging == Staging::Unnamed) {
    ::flock(file.Get(), LOCK_EX);
    DeliveryStatus copied = CopyContent(request.inputFd, file.Get(), error);
    if (copied != DeliveryStatus::Delivered) return Failure(copied, request.directory, error);
    named = LinkUnderFreeName(file.Get(), dir.Get(), request);
    if (named.status != DeliveryStatus::Delivered) return named;
    if (request.onNamed) request.onNamed(named.path);
  } else {
    named = CreateUnderFreeName(file, dir.Get(), request);
    if (named.status != DeliveryStatus::Delivered) return named;
    if (request.onNamed) request.onNamed(named.path);
    ::flock(file.Get(), LOCK_EX);
    DeliveryStatus copied = CopyContent(request.inputFd, file.Get(), error);
    if (copied != DeliveryStatus::Delivered) {
      ::unlinkat(dir.Get(), BaseName(named.path).c_str(), 0);
      return Failure(copied, named.path, error);
    }
  }

  // The name is durable only once the directory is; until then the delivery has not happened.
  if (::fsync(dir.Get()) != 0 || file.Close() != 0) {
    error = errno;
    ::unlinkat(dir.Get(), BaseName(named.path).c_str(), 0);
    ::fsync(dir.Get());
    return Failure(DeliveryStatus::WriteFailed, named.path, error);
  }
  return named;
}

}  // namespace lda
