#include "net/Tcp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kit/Clock.h"
#include "kit/StopSignal.h"
#include "kit/Trace.h"

namespace net {
namespace {
// Polls in slices so that a clock other than the wall clock (a test's virtual clock) is looked at
// again while waiting.
constexpr std::int64_t kPollSliceMs = 100;
}  // namespace

Tcp::Tcp() {
  // Close-on-exec: programs the user starts must not inherit a mail server connection.
  m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0) RecordError("Tcp::Tcp", errno);
}

Tcp::~Tcp() { Close(); }

void Tcp::Close() {
  if (m_tls) {
    if (m_socket >= 0) m_tls->Close();
    m_tls.reset();
  }
  if (m_socket < 0) return;
  if (::close(m_socket) < 0) RecordError("Tcp::~Tcp", errno);
  m_socket = -1;
}

kit::Clock& Tcp::Clock() const { return m_clock ? *m_clock : kit::DefaultClock(); }

int Tcp::RecordError(const char* label, int error) {
  m_lastError = error;
  m_lastErrorLabel = label;
  return error;
}

std::int64_t Tcp::Deadline() const { return Clock().Milliseconds() + m_timeout.count(); }

bool Tcp::StopRequested() const { return m_stop && m_stop->Raised(); }

bool Tcp::Cancelled(const char* label) {
  if (!StopRequested()) return false;
  RecordError(label, ECANCELED);
  return true;
}

int Tcp::WaitFor(short events, const char* label) { return WaitUntil(events, Deadline(), label); }

int Tcp::WaitUntil(short events, std::int64_t deadline, const char* label) {
  for (;;) {
    if (Cancelled(label)) return -1;
    const std::int64_t left = deadline - Clock().Milliseconds();
    if (left <= 0) {
      RecordError(label, ETIMEDOUT);
      return -1;
    }
    // The stop signal's descriptor sits beside the socket: raised, it ends the poll at once.
    pollfd p[2] = {{m_socket, events, 0}, {m_stop ? m_stop->Descriptor() : -1, POLLIN, 0}};
    const int ready = ::poll(p, 2, static_cast<int>(std::min(left, kPollSliceMs)));
    if (ready > 0 && p[0].revents == 0) continue;  // the stop: said at the top of the loop
    if (ready > 0) {
      if (p[0].revents & POLLNVAL) {
        RecordError(label, EBADF);
        return -1;
      }
      return 0;  // readable, writable, hung up or in error: the next call tells which
    }
    if (ready < 0 && errno != EINTR) {
      RecordError(label, errno);
      return -1;
    }
  }
}

bool Tcp::Connect(std::uint32_t address, std::uint16_t port, const char* label) {
  if (m_socket < 0 || Cancelled(label)) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = port;
  sa.sin_addr.s_addr = address;
  // Connect without blocking so that an address that never answers costs the time-out, not the
  // system's minutes of retries.
  const int flags = ::fcntl(m_socket, F_GETFL);
  ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(m_socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  int error = result < 0 ? errno : 0;
  if (result < 0 && error == EINPROGRESS) {
    if (WaitFor(POLLOUT, label) < 0) {
      ::fcntl(m_socket, F_SETFL, flags);
      return false;
    }
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
  }
  ::fcntl(m_socket, F_SETFL, flags);
  if (error != 0) {
    RecordError(label, error);
    return false;
  }
  return true;
}

bool Tcp::StartTls(const std::string& host, const TlsTrust& trust) {
  m_tlsProblem = {};
  m_tlsProblem.host = host;
  if (m_socket < 0 || m_tls) {
    m_tlsProblem.kind = TlsProblem::Kind::Handshake;
    m_tlsProblem.reason = m_tls ? "the connection is secure already" : "not connected";
    return false;
  }
  const auto fail = [this](TlsProblem::Kind kind, std::string reason) {
    m_tlsProblem.kind = kind;
    m_tlsProblem.reason = std::move(reason);
    TraceLine("TLS with %s failed: %s\n", m_tlsProblem.host.c_str(), m_tlsProblem.reason.c_str());
    Close();
    return false;
  };
  if (m_cursor < m_blockLength) return fail(TlsProblem::Kind::Handshake, "the server sent data before the handshake");
  // The secure layer never blocks: it says what to wait for, and the wait keeps our time-out.
  ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
  auto layer = TlsLayer::Create(m_socket, host, trust, m_tlsProblem);
  if (!layer) return fail(m_tlsProblem.kind, m_tlsProblem.reason);
  const std::int64_t deadline = Deadline();
  for (;;) {
    const TlsLayer::Step step = layer->Handshake();
    if (step == TlsLayer::Step::Done) break;
    if (step == TlsLayer::Step::WantRead || step == TlsLayer::Step::WantWrite) {
      if (WaitUntil(step == TlsLayer::Step::WantRead ? POLLIN : POLLOUT, deadline, "Tcp::StartTls") < 0) {
        return fail(TlsProblem::Kind::Handshake, m_lastError == ECANCELED ? "stopped" : "no answer in time");
      }
      continue;
    }
    return fail(TlsProblem::Kind::Handshake, layer->LastFailure());
  }
  TlsProblem problem;
  if (!layer->CheckPeer(problem)) {
    m_tlsProblem = problem;
    m_tls = std::move(layer);  // so that Close says goodbye properly
    return fail(problem.kind, problem.reason);
  }
  m_tls = std::move(layer);
  TraceLine("TLS with %s established\n", host.c_str());
  return true;
}

long Tcp::SecureSend(const char* data, std::size_t length) {
  const std::int64_t deadline = Deadline();
  std::size_t sent = 0;
  while (sent < length) {
    std::size_t count = 0;
    const TlsLayer::Step step = m_tls->Write(data + sent, length - sent, count);
    if (step == TlsLayer::Step::Done) {
      sent += count;
      continue;
    }
    if (step == TlsLayer::Step::WantRead || step == TlsLayer::Step::WantWrite) {
      if (WaitUntil(step == TlsLayer::Step::WantRead ? POLLIN : POLLOUT, deadline, "Tcp::Send") < 0) return -1;
      continue;
    }
    RecordError("Tcp::Send", step == TlsLayer::Step::Closed ? EPIPE : EPROTO);
    return -1;
  }
  return static_cast<long>(sent);
}

long Tcp::SecureReceive(char* buffer, std::size_t length, const char* label, std::int64_t deadline) {
  if (length == 0) return 0;
  for (;;) {
    std::size_t count = 0;
    const TlsLayer::Step step = m_tls->Read(buffer, length, count);
    switch (step) {
      case TlsLayer::Step::Done: return static_cast<long>(count);
      case TlsLayer::Step::Closed: m_atEnd = true; return 0;
      case TlsLayer::Step::WantRead:
      case TlsLayer::Step::WantWrite:
        if (WaitUntil(step == TlsLayer::Step::WantRead ? POLLIN : POLLOUT, deadline, label) < 0) return -1;
        break;
      case TlsLayer::Step::Failed: RecordError(label, EPROTO); return -1;
    }
  }
}

long Tcp::Send(const void* data, std::size_t length) {
  if (Cancelled("Tcp::Send")) return -1;
  if (m_tls) return SecureSend(static_cast<const char*>(data), length);
  const auto* bytes = static_cast<const char*>(data);
  std::size_t sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL: a peer that has gone away must give an error, not kill the program.
    const ssize_t n = ::send(m_socket, bytes + sent, length - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitFor(POLLOUT, "Tcp::Send") < 0) return -1;
      continue;
    }
    RecordError("Tcp::Send", n < 0 ? errno : EPIPE);
    return -1;
  }
  return static_cast<long>(sent);
}

long Tcp::SendString(std::string_view text, const char* traceAs) {
  if (traceAs) {
    TraceLine("\nSend: %s", traceAs);
  } else {
    TraceLine("\nSend: %.*s", static_cast<int>(text.size()), text.data());
  }
  return Send(text.data(), text.size());
}

long Tcp::ReceiveSome(char* buffer, std::size_t length, const char* label, std::optional<std::int64_t> deadline) {
  // Looked at before every read, not only in waits: a peer that streams without pause must not
  // keep a stopping thread busy to the end of its message either.
  if (Cancelled(label)) return -1;
  const std::int64_t until = deadline ? *deadline : Deadline();
  if (m_tls) return SecureReceive(buffer, length, label, until);
  for (;;) {
    const ssize_t n = ::recv(m_socket, buffer, length, MSG_DONTWAIT);
    if (n >= 0) {
      if (n == 0 && length > 0) m_atEnd = true;
      return n;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      RecordError(label, errno);
      return -1;
    }
    if (WaitUntil(POLLIN, until, label) < 0) return -1;
  }
}

long Tcp::Recv(char* buffer, int size) { return Receive(buffer, size, std::nullopt); }

long Tcp::Recv(char* buffer, int size, std::int64_t deadline) { return Receive(buffer, size, deadline); }

long Tcp::Receive(char* buffer, int size, std::optional<std::int64_t> deadline) {
  if (!buffer || size <= 0) {
    RecordError("Tcp::Recv", EINVAL);
    return -1;
  }
  const int wanted = size == 1 ? 1 : size - 1;
  long count;
  if (m_cursor < m_blockLength) {
    // Bytes that RecvLine read ahead belong to the stream before anything still in the socket.
    count = std::min(wanted, m_blockLength - m_cursor);
    std::memcpy(buffer, m_block.data() + m_cursor, static_cast<std::size_t>(count));
    m_cursor += static_cast<int>(count);
  } else {
    count = ReceiveSome(buffer, static_cast<std::size_t>(wanted), "Tcp::Recv", deadline);
  }
  if (count < 0) {
    TraceLine("Recv (erc=%ld)\n", count);
    return count;
  }
  if (count < size) buffer[count] = '\0';
  TraceLine("Recv (buffsz=%d, insz=%ld): %.*s", size, count, static_cast<int>(count), buffer);
  return count;
}

long Tcp::RecvLine(char* out, int capacity) { return ReceiveLine(out, capacity, std::nullopt); }

long Tcp::RecvLine(char* out, int capacity, std::int64_t deadline) { return ReceiveLine(out, capacity, deadline); }

long Tcp::ReceiveLine(char* out, int capacity, std::optional<std::int64_t> deadline) {
  m_lineCut = false;
  // Room for at least one character and the terminator; anything less could never make progress.
  if (!out || capacity < 2) {
    if (out && capacity == 1) out[0] = '\0';
    RecordError("Tcp::RecvLine", EINVAL);
    return -1;
  }
  out[0] = '\0';
  int room = capacity - 1;
  int length = 0;
  for (;;) {
    if (m_cursor >= m_blockLength) {
      const long n = ReceiveSome(m_block.data(), kBlockSize, "Tcp::RecvLine", deadline);
      if (n <= 0) {
        m_blockLength = m_cursor = 0;
        out[0] = '\0';
        TraceLine("RecvLine (erc=%ld)\n", n);
        return n;
      }
      m_blockLength = static_cast<int>(n);
      m_block[m_blockLength] = '\0';
      m_cursor = 0;
      TraceLine("RecvLine (buffsz=%d, insz=%ld): %s\n", kBlockSize - 2, n, m_block.data());
    }
    const char* start = m_block.data() + m_cursor;
    const int rest = m_blockLength - m_cursor;
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(rest)));
    if (feed || rest > room) {
      // A line end, real or (for a line longer than the room) at the end of the block.
      const int lineLength = feed ? static_cast<int>(feed - start) : rest;
      int take = lineLength;
      if (lineLength > room) {
        take = room;
        m_cursor += room;
        m_lineCut = true;
      } else {
        m_cursor += lineLength + 1;
      }
      std::memcpy(out + length, start, static_cast<std::size_t>(take));
      length += take;
      out[length] = '\0';
      TraceLine("RecvLine returns: %s\n", out);
      return length;
    }
    // The block ends inside the line: keep what there is and read on.
    std::memcpy(out + length, start, static_cast<std::size_t>(rest));
    length += rest;
    out[length] = '\0';
    room -= rest;
    TraceLine("Partial line (%d): %s \n", rest, out + length - rest);
    m_cursor = m_blockLength;
  }
}

long Tcp::RecvStatusLine(char* out, int capacity, std::int64_t deadline) {
  const long count = RecvLine(out, capacity, deadline);
  if (count < 0 || !m_lineCut) return count;
  return SkipRestOfLine(static_cast<std::size_t>(count), deadline) ? count : -1;
}

bool Tcp::SkipRestOfLine(std::size_t seen, std::int64_t deadline) {
  char rest[kBlockSize];
  for (;;) {
    // More of the line follows what was seen: with nothing left of the allowance it is too long.
    if (seen >= kMostStatusLine) {
      RecordError("Tcp::RecvStatusLine", EMSGSIZE);
      return false;
    }
    // Never more room than the allowance: a line that fills it is cut, and known to be too long,
    // as soon as its bytes are in, without waiting for bytes that may never come.
    const int capacity = static_cast<int>(std::min<std::size_t>(sizeof rest, kMostStatusLine - seen + 1));
    const long n = RecvLine(rest, capacity, deadline);
    if (n < 0) return false;
    if (!m_lineCut) return true;
    seen += static_cast<std::size_t>(n);
  }
}

void Tcp::PutBack(std::string_view bytes) {
  if (bytes.empty()) return;
  // The handed-back bytes came before whatever is still unread in the block.
  std::vector<char> block(bytes.begin(), bytes.end());
  block.insert(block.end(), m_block.begin() + m_cursor, m_block.begin() + m_blockLength);
  m_blockLength = static_cast<int>(block.size());
  block.resize(std::max<std::size_t>(block.size() + 1, kBlockSize + 1), '\0');
  m_block = std::move(block);
  m_cursor = 0;
}

int Tcp::Shutdown(int how) {
  const int mode = how == 0 ? SHUT_RDWR : how < 0 ? SHUT_RD : SHUT_WR;
  const int result = ::shutdown(m_socket, mode);
  if (result < 0) RecordError("Tcp::Shutdown", errno);
  return result;
}

int Tcp::IoCtl(unsigned long command, void* data, int /*length*/) {
  const int result = ::ioctl(m_socket, command, data);
  if (result < 0) return RecordError("Tcp::IoCtl", errno);
  return result;
}

int Tcp::Ready(short events, const char* label) {
  if (events == POLLIN && m_cursor < m_blockLength) return 1;
  if (events == POLLIN && m_tls && m_tls->Pending()) return 1;
  if (m_socket < 0) return RecordError(label, EBADF);  // poll would quietly skip it
  pollfd p{m_socket, events, 0};
  const int result = ::poll(&p, 1, 0);
  if (result < 0 || (result > 0 && (p.revents & POLLNVAL))) return RecordError(label, result < 0 ? errno : EBADF);
  return result;
}

int Tcp::ReadySend() { return Ready(POLLOUT, "Tcp::ReadySend"); }

int Tcp::ReadyRecv() { return Ready(POLLIN, "Tcp::ReadyRecv"); }

int Tcp::SetOption(int option, std::int32_t value) {
  const int result = ::setsockopt(m_socket, SOL_SOCKET, option, &value, sizeof value);
  if (result < 0) return RecordError("Tcp::SetOption", errno);
  return result;
}

int Tcp::GetOption(int option, std::int32_t* value) {
  if (!value) return RecordError("Tcp::GetOption", EINVAL);
  *value = 0;
  socklen_t length = sizeof *value;
  const int result = ::getsockopt(m_socket, SOL_SOCKET, option, value, &length);
  if (result < 0) return RecordError("Tcp::GetOption", errno);
  return result;
}

}  // namespace net
