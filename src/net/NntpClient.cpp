/*
 * Talks NNTP over a TcpClient. The constructor looks up the service, resolves the host, connects
 * and reads the one-line greeting, accepting only 200 or 201. Each exchange is Command then
 * GetReply, which reads one status line into m_lastReply and parses m_replyCode; Group sets the
 * article range that RangeSize and ArticleNumbers use, and GetArticle streams a multi-line
 * response, handing bytes past its end back to the connection. A failed read sets m_status to -1.
 */
#include "net/NntpClient.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "kit/Clock.h"
#include "kit/Trace.h"
#include "net/DotTerminator.h"
#include "net/ReplyCode.h"
#include "net/SmtpAddress.h"

namespace net {
namespace {

constexpr int kLineSize = 512;
constexpr int kBlockSize = 512;

// Local time in the C library's locale format, used only in trace lines.
std::string TimeText(kit::Clock& clock) {
  const std::time_t now = clock.Now();
  std::tm parts{};
  ::localtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%c", &parts);
  return text;
}

}  // namespace

NntpClient::NntpClient(const std::string& host, const ClientOptions& options)
    : m_service(options.LookUp("nntp", "tcp")), m_options(options), m_hostName(host) {
  // Without the service m_host and m_connection stay null, so Connected and Command report false.
  if (!m_service.Valid()) return;
  m_host = std::make_unique<Host>(host);
  // The options' time-out replaces kTimeout only when it is positive.
  m_connection = std::make_unique<TcpClient>(m_host->Address(), m_service.Port(), options.TimeoutOr(kTimeout),
                                             options.clock, options.stop);
  if (!m_connection->Connected()) return;
  // Every initial reply is one line (RFC 3977 section 3.1): reading line by line keeps a long
  // greeting from being taken for the reply to the next command.
  if (!GetReply()) {
    m_status = -1;
    return;
  }
  m_greetingCode = m_replyCode;
  if (m_greetingCode != 200 && m_greetingCode != 201) {
    m_status = -1;
    return;
  }
  // The replies are read so they are not taken for later ones; their codes are not checked, and
  // the client is ready either way.
  if (Command("XXX\r\n")) GetReply();
  if (Command("mode reader\r\n")) GetReply();
  m_status = 0;
}

bool NntpClient::Connected() const { return m_service.Valid() && m_connection && m_connection->Connected(); }

bool NntpClient::Command(const std::string& command) {
  return m_connection && m_connection->SendString(command) >= 0;
}

bool NntpClient::GetReply(char* destination) {
  // Reset first, so a failed read leaves no earlier code behind.
  m_replyCode = -1;
  if (!m_connection) return false;
  char line[kLineSize];
  const long count = m_connection->RecvStatusLine(line, kLineSize, m_connection->Deadline());
  // An empty read counts as failure only when the stream has ended.
  if (count < 0 || (count == 0 && m_connection->AtEnd())) {
    m_status = -1;
    // What is left of the line would be read as the answer to the next command.
    m_connection->Close();
    return false;
  }
  // strncpy leaves no NUL when the line fills the buffer, so the last byte is set; destination
  // must hold kReplySize bytes.
  std::strncpy(m_lastReply, line, kReplySize - 1);
  m_lastReply[kReplySize - 1] = '\0';
  if (destination) std::memcpy(destination, m_lastReply, kReplySize);
  m_replyCode = ParseReplyCode(m_lastReply);
  return true;
}

bool NntpClient::Group(const std::string& name) {
  m_articleCount = -1;
  // When BreaksCommand is true nothing is sent, and m_articleCount stays -1.
  if (BreaksCommand(name)) return false;
  m_group = name;
  if (!Command("GROUP " + name + "\r\n") || !GetReply()) return false;
  TraceLine("Group line: %s\n", m_lastReply);
  if (m_replyCode != 211) return false;
  long count = 0, first = 0, last = 0;
  const char* text = m_lastReply;
  while (*text >= '0' && *text <= '9') ++text;
  if (std::sscanf(text, "%ld %ld %ld", &count, &first, &last) != 3) return false;
  m_articleCount = count;
  m_first = first;
  m_last = last;
  return true;
}

// An inclusive range: 10 to 14 gives 5; last below first gives 0.
long NntpClient::RangeSize() const { return m_last >= m_first ? m_last - m_first + 1 : 0; }

bool NntpClient::ArticleNumbers(long* numbers, std::size_t capacity) const {
  if (!numbers) return false;
  // The numbers come from the range alone, consecutive from m_first, and are cut at capacity.
  const std::size_t count = std::min(static_cast<std::size_t>(RangeSize()), capacity);
  for (std::size_t i = 0; i < count; ++i) numbers[i] = m_first + static_cast<long>(i);
  return true;
}

bool NntpClient::GetArticle(long number, unsigned parts) {
  kit::Clock& clock = m_options.clock ? *m_options.clock : kit::DefaultClock();
  TraceLine("\n-> Post received %s\n", TimeText(clock).c_str());
  const char* verb = nullptr;
  int expected = 0;
  // Only the bits of kWhole matter; a value matching none of the three cases sends nothing and
  // returns true.
  switch (parts & kWhole) {
    case kWhole: verb = "ARTICLE"; expected = 220; break;
    case kHead: verb = "HEAD"; expected = 221; break;
    case kBody: verb = "BODY"; expected = 222; break;
    default: return true;
  }
  if (!Command(std::string(verb) + " " + std::to_string(number) + "\r\n") || !GetReply() ||
      m_replyCode != expected) {
    TraceLine("-> End of messages !! %s\n", TimeText(clock).c_str());
    return false;
  }
  // The end is looked for in the stream, not in each block: the terminating line may be split
  // between two reads, or have come in the same read as the reply.
  DotTerminator terminator;
  bool failed = false;
  char block[kBlockSize];
  while (!terminator.Ended()) {
    const long n = m_connection->Recv(block, kBlockSize);
    if (n <= 0) {
      failed = true;
      break;
    }
    std::string_view data(block, static_cast<std::size_t>(n));
    const std::size_t used = terminator.Feed(data);
    if (used != DotTerminator::kNoEnd) {
      // Bytes after the terminating line belong to the next reply, so the next read of the
      // connection gets them first.
      m_connection->PutBack(data.substr(used));
      data = data.substr(0, used);
    }
    TraceLine("%.*s\n", static_cast<int>(data.size()), data.data());
  }
  TraceLine("-> End of messages !! %s\n", TimeText(clock).c_str());
  // A read that fails mid-article also marks the client failed.
  if (failed) m_status = -1;
  return !failed;
}

// True when QUIT went out and a reply line came back; its code is not checked.
bool NntpClient::Quit() { return Command("QUIT\r\n") && GetReply(); }

}  // namespace net
