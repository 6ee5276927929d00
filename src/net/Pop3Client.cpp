#include "net/Pop3Client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/Trace.h"
#include "net/DotTerminator.h"
#include "net/SmtpAddress.h"

namespace net {
namespace {

constexpr int kReadSize = 512;    // responses are read into 512 bytes (511 characters)
// Multi-line replies are taken from the socket in large reads: a megabyte message in 513-byte
// pieces costs thousands of calls and as many progress reports.
constexpr int kBlockSize = 64 * 1024 + 1;
// The announced size only sizes the first allocation; a hostile announcement must not reserve
// gigabytes. Larger messages still arrive whole: the buffer grows.
constexpr std::int64_t kLargestFirstAllocation = 16 * 1024 * 1024;
// Mail lines are at most 998 characters (RFC 5322 section 2.1.1), but some senders put a whole
// HTML part on one line; this takes any of those and still bounds one that never ends.
constexpr std::size_t kMostMessageLine = 16 * 1024 * 1024;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string Pop3Client::StageErrorText(int code, const std::string& host) {
  const char* format = nullptr;
  switch (code) {
    case kNotConnected: format = "POP3 service unavailable: %s"; break;
    case kGreetingRefused: format = "POP service incorrect (Pop2?): %s"; break;
    case kLoginRefused: format = "Invalid POP3 user/password - access denied : %s"; break;
    case kXmitRefused: format = "Sending mail via POP3 not supported: %s"; break;
    default: return {};
  }
  std::string text(format);
  text.replace(text.find("%s"), 2, host);
  return text;
}

Pop3Client::Pop3Client(const std::string& host, std::string user, std::string password, PortChoice ports,
                       const Pop3Options& options)
    : m_service(options.LookUp(options.security == Security::Implicit ? "pop3s" : "pop3", "tcp")),
      m_options(options),
      m_hostName(host),
      m_user(std::move(user)),
      m_password(std::move(password)) {
  if (!m_service.Valid() && options.security != Security::Implicit) m_service = options.LookUp("pop", "tcp");
  if (ports == PortChoice::ServiceOnly) {
    if (m_service.Valid()) ConnectTo(host, m_service.Port());
  } else {
    bool connected = ConnectTo(host, htons(options.configuredPort));
    // A certificate that is not believed is the same on every port: trying on gains nothing and
    // would bury the reason.
    const auto refused = [this] {
      return m_tlsProblem.kind == TlsProblem::Kind::Untrusted ||
             m_tlsProblem.kind == TlsProblem::Kind::ChangedCertificate;
    };
    if (!connected && refused()) return;
    if (!connected) {
      // With no services entry at all there is nothing sensible left to try.
      if (!m_service.Valid()) return;
      connected = ConnectTo(host, m_service.Port());
    }
    for (std::size_t i = 0; !connected && !refused() && i < options.fallbackPorts.size(); ++i) {
      connected = ConnectTo(host, htons(options.fallbackPorts[i]));
    }
  }
  if (!m_host) m_host = std::make_unique<Host>(host);
}

Pop3Client::~Pop3Client() = default;

bool Pop3Client::ConnectTo(const std::string& host, std::uint16_t port) {
  m_connection.reset();
  m_host = std::make_unique<Host>(host);
  auto connection = std::make_unique<TcpClient>(m_host->Address(), port, m_options.TimeoutOr(kTimeout),
                                                m_options.clock, m_options.stop);
  if (!connection->Connected()) {
    TraceLine("Pop3Client: connect to %s port %d failed (%s, error %d)\n", host.c_str(), ntohs(port),
              connection->LastErrorLabel(), connection->LastError());
    return false;
  }
  if (m_options.security == Security::Implicit && !connection->StartTls(host, m_options.trust)) {
    m_tlsProblem = connection->SecurityProblem();
    return false;
  }
  m_tlsProblem = {};
  m_connection = std::move(connection);
  return true;
}

bool Pop3Client::UpgradeWithStls() {
  if (!SendCommand("STLS\r\n")) return false;
  if (!GetResponse(nullptr, 0, ReadMode::Line)) {
    m_tlsProblem = {TlsProblem::Kind::NotOffered, m_hostName, std::string("STLS refused: ") + m_lastResponse, {}};
    if (m_connection->AtEnd() || m_lastResponse[0] == '\0') m_tlsProblem.reason = "STLS not answered";
    Quit();
    m_connection->Close();
    return false;
  }
  if (!m_connection->StartTls(m_hostName, m_options.trust)) {
    m_tlsProblem = m_connection->SecurityProblem();
    m_status = kPop3Err;
    return false;
  }
  return true;
}

// Any connection that came up counts, whichever port it was on: a missing services entry only
// narrows the ports tried.
bool Pop3Client::Connected() const { return m_connection && m_connection->Connected(); }

bool Pop3Client::SendCommand(std::string_view command, const char* traceAs) {
  if (!m_connection) return false;
  return m_connection->SendString(command, traceAs) >= 0;
}

long Pop3Client::ReadResponse(ReadMode mode, std::string& raw) {
  raw.clear();
  m_status = kPop3Err;
  m_lastResponse[0] = '\0';
  if (!m_connection) return -1;
  // The whole status line within the time-out from its start: a server that trickles bytes, or
  // sends empty lines without end, holds the thread no longer than a silent one.
  const std::int64_t deadline = m_connection->Deadline();
  char buffer[kReadSize];
  long count;
  for (;;) {
    count = mode == ReadMode::Line ? m_connection->RecvStatusLine(buffer, kReadSize, deadline)
                                   : m_connection->Recv(buffer, kReadSize, deadline);
    if (count < 0 || (count == 0 && (mode == ReadMode::Raw || m_connection->AtEnd()))) break;
    // A line break left over from the previous response (a lone carriage return, or the empty line
    // a greeting can be followed by) is skipped.
    std::size_t skip = 0;
    while (skip < static_cast<std::size_t>(count) && IsLineEnd(buffer[skip])) ++skip;
    if (skip == static_cast<std::size_t>(count)) continue;
    raw.assign(buffer + skip, static_cast<std::size_t>(count) - skip);
    break;
  }
  if (count <= 0) {
    m_status = kPop3Err;
    // What is left of the response would be read as the answer to the next command.
    m_connection->Close();
    return count;
  }
  // A raw read can end inside the status line (where a TLS record or a TCP segment ends); judged on
  // its first bytes alone a positive response could pass for a negative one. Read on to its end.
  while (mode == ReadMode::Raw && raw.find('\n') == std::string::npos && raw.size() < kReadSize - 1) {
    const long more = m_connection->Recv(buffer, static_cast<int>(kReadSize - raw.size()), deadline);
    if (more <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(more));
    count += more;
  }
  // The rest of a status line longer than the buffer is no part of what follows.
  if (mode == ReadMode::Raw && raw.find('\n') == std::string::npos && !m_connection->SkipRestOfLine(raw.size(), deadline)) {
    m_connection->Close();
    return -1;
  }
  m_status = ParsePop3Status(raw);
  const std::size_t offset = Pop3TextOffset(raw);
  const std::size_t length = std::min(raw.size() - offset, static_cast<std::size_t>(kResponseSize - 1));
  std::memcpy(m_lastResponse, raw.data() + offset, length);
  m_lastResponse[length] = '\0';
  return count;
}

bool Pop3Client::GetResponse(char* destination, int length, ReadMode mode) {
  std::string raw;
  ReadResponse(mode, raw);
  if (destination) {
    if (length == 0) {
      std::memcpy(destination, m_lastResponse, kResponseSize);
    } else if (length > 0) {
      std::strncpy(destination, m_lastResponse, static_cast<std::size_t>(length));
      destination[length - 1] = '\0';
    }
  }
  return m_status == kPop3Ok;
}

bool Pop3Client::Login(const char* user, const char* password) {
  const std::string name = user ? user : m_user;
  const std::string secret = password ? password : m_password;
  if (BreaksCommand(name) || BreaksCommand(secret)) {
    m_status = kPop3Err;
    return false;
  }
  if (!m_connection) return false;
  if (m_options.security == Security::StartTls && !m_connection->Secure() && !UpgradeWithStls()) return false;
  if (m_options.security != Security::None && !m_connection->Secure()) {
    m_status = kPop3Err;
    return false;
  }
  const std::string userCommand = "USER " + name + "\r\n";
  if (!SendCommand(userCommand) || !GetResponse(nullptr, 0, ReadMode::Line)) return false;
  std::string passCommand = "PASS " + secret + "\r\n";
  const bool sent = SendCommand(passCommand, "PASS ****\r\n");
  std::fill(passCommand.begin(), passCommand.end(), '\0');
  return sent && GetResponse(nullptr, 0, ReadMode::Line);
}

bool Pop3Client::Quit() { return SendCommand("QUIT\r\n") && GetResponse(nullptr, 0, ReadMode::Line); }

int Pop3Client::Stat(int* totalSize) {
  if (!SendCommand("STAT\r\n") || !GetResponse(nullptr, 0, ReadMode::Line)) return -1;
  int count = -1;
  int size = 0;
  const int fields = std::sscanf(m_lastResponse, "%d %d", &count, &size);
  if (fields < 1 || count < 0) return -1;
  if (totalSize && fields == 2) *totalSize = size;
  return count;
}

bool Pop3Client::Dele(int message) {
  char command[32];
  std::snprintf(command, sizeof command, "DELE %d\r\n", message);
  return SendCommand(command) && GetResponse(nullptr, 0, ReadMode::Line);
}

void Pop3Client::Report(std::int32_t value) const {
  if (m_progress) m_progress(value);
}

std::optional<std::string> Pop3Client::Retr(int message) {
  char command[32];
  std::snprintf(command, sizeof command, "RETR %d\r\n", message);
  return ReadMultiLine(command, Transfer::Message);
}

std::optional<std::string> Pop3Client::Uidl() { return ReadMultiLine("UIDL\r\n", Transfer::Listing); }

std::optional<std::string> Pop3Client::ReadMultiLine(const char* command, Transfer kind) {
  m_transferComplete = false;
  const bool message = kind == Transfer::Message;
  if (!SendCommand(command)) {
    m_status = kPop3Err;
    return std::nullopt;
  }
  std::string first;
  ReadResponse(ReadMode::Raw, first);
  const std::size_t feed = first.find('\n');
  if (m_status != kPop3Ok) {
    // A negative response is its status line alone: what came after it is the next reply.
    if (feed != std::string::npos) m_connection->PutBack(std::string_view(first).substr(feed + 1));
    return std::nullopt;
  }
  // The status line may arrive in pieces (the rest of a long one was skipped while reading it).
  std::string statusLine = first.substr(0, feed);
  std::string pending = feed == std::string::npos ? std::string() : first.substr(feed + 1);

  if (message) {
    m_announcedSize = ParseAnnouncedSize(statusLine);
    const std::int64_t expected = m_announcedSize ? std::int64_t{m_announcedSize} * 120 / 100 : kGrowStep;
    m_expectedSize = static_cast<std::int32_t>(std::min<std::int64_t>(expected, INT32_MAX - 2 * kGrowStep));
  } else {
    m_expectedSize = kGrowStep;
  }
  std::string text;
  try {
    text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(m_expectedSize, kLargestFirstAllocation) + 100));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (message) Report(0);

  std::int64_t room = m_expectedSize;
  DotTerminator terminator;
  // Each read waits its own time-out (a large message takes as long as it takes), but no line may
  // grow without end: a server that never sends a line feed would fill the memory.
  const std::size_t mostLine = message ? kMostMessageLine : Tcp::kMostStatusLine;
  std::size_t lineLength = 0;
  bool ended = false;
  bool failed = false;
  std::vector<char> blockBuffer(kBlockSize);
  char* const block = blockBuffer.data();
  try {
    while (!ended) {
      std::string_view data;
      if (!pending.empty()) {
        data = pending;
      } else {
        const long n = m_connection->Recv(block, kBlockSize);
        // A peer that closed (0) ends the transfer as surely as an error or a time-out.
        if (n <= 0) {
          failed = true;
          break;
        }
        data = std::string_view(block, static_cast<std::size_t>(n));
      }
      const std::size_t used = terminator.Feed(data);
      ended = used != DotTerminator::kNoEnd;
      if (ended) {
        m_connection->PutBack(data.substr(used));
        data = data.substr(0, used);
      }
      const std::size_t lastFeed = data.rfind('\n');
      lineLength = lastFeed == std::string_view::npos ? lineLength + data.size() : data.size() - lastFeed - 1;
      if (lineLength > mostLine) {
        TraceLine("\nPop receive: a line of more than %zu bytes - transfer broken off\n", mostLine);
        failed = true;
        break;
      }
      if (message) Report(static_cast<std::int32_t>(data.size()));
      if (static_cast<std::int64_t>(data.size()) >= room) {
        room += kGrowStep;
        if (m_expectedSize <= INT32_MAX - kGrowStep) m_expectedSize += kGrowStep;
      }
      text.append(data);
      room -= static_cast<std::int64_t>(data.size());
      pending.clear();
    }
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (message) Report(1);
  if (ended) CutEndMarker(text);
  if (message) {
    TraceLine("\nPop receive %s: %d (left: %lld) Message:\n%s\n\n", failed ? "w/erc" : "OK", m_expectedSize,
              static_cast<long long>(room), text.c_str());
    Report(2);
    UndoDotStuffing(text);
    Report(3);
    Report(-1);
  } else {
    TraceLine("\nPop UIDL receive OK: \n%s\n\n", text.c_str());
  }
  m_transferComplete = ended;
  if (failed) {
    // The stream is out of step (or gone): nothing more may be said in this conversation, above all
    // no DELE for a message that did not arrive whole.
    m_status = kPop3Err;
    m_connection->Close();
  }
  return text;
}

bool Pop3Client::XtndXmit(std::string_view text, XmitEnd end) {
  if (!SendCommand("XTND XMIT\r\n") || !GetResponse(nullptr, 0, ReadMode::Line)) {
    m_status = kPop3Err;
    return false;
  }
  if (!text.empty() && !SendText(text)) return false;
  return end == XmitEnd::End ? EndXmit() : true;
}

bool Pop3Client::SendText(std::string_view text) { return SendCommand(text); }

bool Pop3Client::EndXmit() {
  if (SendCommand("\r\n.\r\n") && GetResponse(nullptr, 0, ReadMode::Line)) return true;
  m_status = -2;
  return false;
}

}  // namespace net
