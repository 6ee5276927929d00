/*
 * Carries one text from a second start of the program to the instance already running.
 * EncodeHandoff frames the text. HandToRunningInstance connects to the local socket, checks that
 * the peer runs as the same user, writes the frame and waits for the one-byte acknowledgement, all
 * under one deadline. HandoffReader rebuilds a frame on the receiving side from bytes arriving in
 * any pieces.
 */
#include "desktop/Handoff.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>

#include "kit/Descriptor.h"

namespace desktop {

std::string EncodeHandoff(std::string_view text) {
  std::string frame;
  // Callers keep the text within kMaxHandoffText, so its size fits four bytes; "hello" becomes 0,
  // 0, 0, 5, then the five letters.
  const auto n = std::uint32_t(text.size());
  frame += char((n >> 24) & 0xff);
  frame += char((n >> 16) & 0xff);
  frame += char((n >> 8) & 0xff);
  frame += char(n & 0xff);
  frame.append(text);
  return frame;
}

HandoffReader::State HandoffReader::Feed(std::string_view bytes) {
  if (m_state == State::Complete && !bytes.empty()) m_state = State::Invalid;
  if (m_state != State::NeedMore) return m_state;
  // The header may arrive split across calls; the length is checked the moment its fourth byte
  // arrives, before any text is held.
  while (m_header.size() < 4 && !bytes.empty()) {
    m_header += bytes.front();
    bytes.remove_prefix(1);
    if (m_header.size() == 4) {
      for (unsigned char c : m_header) m_length = (m_length << 8) | c;
      if (m_length > kMaxHandoffText) return m_state = State::Invalid;
    }
  }
  if (m_header.size() < 4) return m_state;
  // A chunk longer than what remains is rejected whole, with nothing appended. A zero length
  // completes as soon as the header is in.
  const std::size_t wanted = m_length - m_text.size();
  if (bytes.size() > wanted) return m_state = State::Invalid;
  m_text.append(bytes);
  if (m_text.size() == m_length) m_state = State::Complete;
  return m_state;
}

std::string MailtoArgument(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a.size() >= 7 && ::strncasecmp(a.c_str(), "mailto:", 7) == 0) return a;
  return {};
}

HandoffResult HandToRunningInstance(const std::string& socketPath, std::string_view text, int timeoutMs) {
  if (text.size() > kMaxHandoffText) return HandoffResult::Failed;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero, which the zero-initialised address
  // supplies.
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return HandoffResult::NoListener;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  // Non-blocking from the start: an instance that stopped accepting (its queue full) or reading must
  // not hold the new start; every wait below is bounded by the one deadline.
  kit::Descriptor sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (sock.Get() < 0) return HandoffResult::Failed;
  // A missing socket file or refused connection means no instance; any other connect failure is
  // Failed.
  if (::connect(sock.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return errno == ENOENT || errno == ECONNREFUSED ? HandoffResult::NoListener : HandoffResult::Failed;
  // Whoever listens there must be ourselves: another user's socket must not receive the address.
  if (!PeerIsSameUser(sock.Get())) return HandoffResult::Failed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Waits for readiness or the shared deadline; an interrupted poll retries with the time left,
  // and any other poll error fails.
  auto waitFor = [&](short events) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{sock.Get(), events, 0};
      int rc = ::poll(&p, 1, int(left.count()));
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) return false;
    }
  };
  const std::string frame = EncodeHandoff(text);
  std::string_view rest = frame;
  while (!rest.empty()) {
    // MSG_NOSIGNAL makes a peer that closed early an error return rather than a signal; partial
    // sends continue with the rest.
    ssize_t n = ::send(sock.Get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n > 0) {
      rest.remove_prefix(std::size_t(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFor(POLLOUT)) return HandoffResult::Failed;
    } else {
      return HandoffResult::Failed;
    }
  }
  for (;;) {
    char ack = 0;
    ssize_t n = ::recv(sock.Get(), &ack, 1, 0);
    // A closed connection (0 bytes) or any byte other than kHandoffAck counts as Failed.
    if (n == 1) return ack == kHandoffAck ? HandoffResult::Delivered : HandoffResult::Failed;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFor(POLLIN)) return HandoffResult::Failed;
      continue;
    }
    return HandoffResult::Failed;
  }
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
  return cred.uid == ::getuid();
}

}  // namespace desktop
