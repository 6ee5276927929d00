#include "net/SmtpClient.h"

#include <cstring>

#include "kit/Trace.h"
#include "net/ReplyCode.h"
#include "net/SmtpAddress.h"

namespace net {
namespace {
constexpr int kLineSize = 512;
}  // namespace

SmtpClient::SmtpClient(const std::string& host, std::string heloName, const ClientOptions& options)
    : m_service(options.LookUp("smtp", "tcp")), m_options(options), m_heloName(std::move(heloName)),
      m_hostName(host) {
  if (!m_service.Valid()) return;
  m_host = std::make_unique<Host>(host);
  m_connection = std::make_unique<TcpClient>(m_host->Address(), m_service.Port(),
                                             m_options.TimeoutOr(kGreetingTimeout), m_options.clock);
  if (!m_connection->Connected()) {
    TraceLine("SmtpClient: connect to %s failed (%s, error %d)\n", host.c_str(), m_connection->LastErrorLabel(),
              m_connection->LastError());
    return;
  }
  if (!GetReply() || m_replyCode != 220) {
    m_status = -1;
    return;
  }
  // The NOOP reply is not judged, but it is read whole so that it cannot be taken for HELO's.
  if (Command("NOOP\r\n", kCommandTimeout)) GetReply();
  m_status = 0;
  if (BreaksCommand(m_heloName) || !Command("HELO " + m_heloName + "\r\n", kCommandTimeout) || !GetReply() ||
      m_replyCode != 250) {
    m_status = -1;
  }
}

bool SmtpClient::Connected() const { return m_service.Valid() && m_connection && m_connection->Connected(); }

void SmtpClient::SetTimeout(std::chrono::milliseconds protocolTimeout) {
  if (m_connection) m_connection->SetTimeout(m_options.TimeoutOr(protocolTimeout));
}

bool SmtpClient::Command(const std::string& command, std::chrono::milliseconds timeout) {
  if (!m_connection) return false;
  SetTimeout(timeout);
  return m_connection->SendString(command) >= 0;
}

bool SmtpClient::GetReply(char* destination) {
  m_status = 0;
  m_replyCode = -1;
  if (!m_connection) {
    m_status = -1;
    return false;
  }
  char line[kLineSize];
  for (int lines = 0;; ++lines) {
    const long count = m_connection->RecvLine(line, kLineSize);
    // A closed connection is no reply either.
    if (count < 0 || (count == 0 && m_connection->AtEnd()) || lines >= kMostReplyLines) {
      m_status = -1;
      break;
    }
    // The rest of an over-long line is dropped, not read as the next line.
    char rest[kLineSize];
    while (m_connection->LineCut() && m_connection->RecvLine(rest, kLineSize) >= 0) {
    }
    std::strncpy(m_lastReply, line, kReplySize - 1);
    m_lastReply[kReplySize - 1] = '\0';
    if (destination) std::memcpy(destination, m_lastReply, kReplySize);
    m_replyCode = ParseReplyCode(line);
    if (!IsContinuationLine(line)) break;
  }
  return m_status == 0;
}

bool SmtpClient::Exchange(const std::string& command, std::chrono::milliseconds timeout, int expected,
                          const char* traceFormat) {
  const bool ok = Command(command, timeout) && GetReply() && m_replyCode == expected;
  if (traceFormat) TraceLine(traceFormat, m_lastReply);
  return ok;
}

bool SmtpClient::MailFrom(std::string_view sender) {
  if (BreaksCommand(sender)) return false;
  return Exchange("MAIL From: <" + CleanAddress(sender) + ">\r\n", kCommandTimeout, 250, "From line: %s\n");
}

bool SmtpClient::RcptTo(std::string_view list) {
  while (!list.empty() && list.front() == ' ') list.remove_prefix(1);
  bool accepted = true;
  while (accepted && !list.empty()) {
    std::string_view rest;
    const std::string_view item = FirstRecipient(list, rest);
    list = rest;
    // An item that does not fit the item buffer, or that would inject a command, is refused
    // rather than cut: a cut address is someone else's address.
    if (item.size() >= kItemSize || BreaksCommand(item)) {
      TraceLine("to line: refused over-long or broken recipient\n");
      return false;
    }
    accepted = Exchange("RCPT To: <" + CleanAddress(item) + ">\r\n", kCommandTimeout, 250, "to line: %s\n");
  }
  return accepted;
}

bool SmtpClient::Data() { return Exchange("DATA\r\n", kDataStartTimeout, 354, "Data line: %s\n"); }

bool SmtpClient::SendText(std::string_view text) {
  if (!m_connection) return false;
  SetTimeout(kDataBlockTimeout);
  return m_connection->SendString(text) >= 0;
}

// Until the server has said 250 the message is the sender's to deliver: a connection that drops
// after the point may cost a duplicate when the message is sent again, never a lost message.
bool SmtpClient::EndData() { return Command("\r\n.\r\n", kDataEndTimeout) && GetReply() && m_replyCode == 250; }

bool SmtpClient::SendAll(std::string_view text, DataEnd end) {
  if (!Data() || !SendText(text)) return false;
  return end == DataEnd::End ? EndData() : true;
}

bool SmtpClient::Rset() {
  const bool sent = Command("RSET\r\n", kCommandTimeout);
  const bool read = sent && GetReply();
  TraceLine("Reset line: %s\n", m_lastReply);
  return read;
}

bool SmtpClient::Quit() { return Command("QUIT\r\n", kCommandTimeout) && GetReply(); }

}  // namespace net
