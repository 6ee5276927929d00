/*
 * Drives one SMTP conversation over a TcpClient. The constructor connects, starts TLS when asked,
 * reads the greeting and greets with HELO or EHLO; later calls run logins and transactions. Each
 * command goes through Command, which sets its stage's time-out before sending, and each answer
 * through GetReply, which fills m_replyCode, m_replyLines and m_lastReply for the caller to judge.
 * m_status is reset by every GetReply and becomes -1 when that reply could not be read or the
 * greeting failed. Logins report through m_authProblem, security failures through m_tlsProblem.
 */
#include "net/SmtpClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "kit/Trace.h"
#include "net/Crypto.h"
#include "net/ReplyCode.h"
#include "net/Scram.h"
#include "net/SmtpAddress.h"

namespace net {
namespace {
// One reply line with its NUL: RecvStatusLine keeps at most 511 characters and skips the rest of a
// longer line, so the copy into m_lastReply (514 bytes) is never cut.
constexpr int kLineSize = 512;

// The trailing return covers a value outside the enum.
const char* ServiceName(Security security) {
  switch (security) {
    case Security::None: return "smtp";
    case Security::StartTls: return "submission";
    case Security::Implicit: return "submissions";
  }
  return "smtp";
}

}  // namespace

// A configured port is in host order and goes through htons; without one the service is looked up
// by the security's name, and that port is already in network order.
SmtpClient::SmtpClient(const std::string& host, std::string heloName, const ClientOptions& options)
    : m_service(options.port ? Service::Known(ServiceName(options.security), htons(options.port))
                             : options.LookUp(ServiceName(options.security), "tcp")),
      m_options(options),
      m_heloName(std::move(heloName)),
      m_hostName(host) {
  // No valid service: no Host and no connection are made, so Connected() stays false.
  if (!m_service.Valid()) return;
  m_host = std::make_unique<Host>(host);
  // The greeting's time-out, unless the options set one, holds until the first Command sets its
  // stage's own.
  m_connection = std::make_unique<TcpClient>(m_host->Address(), m_service.Port(),
                                             m_options.TimeoutOr(kGreetingTimeout), m_options.clock, m_options.stop);
  if (!m_connection->Connected()) {
    TraceLine("SmtpClient: connect to %s failed (%s, error %d)\n", host.c_str(), m_connection->LastErrorLabel(),
              m_connection->LastError());
    return;
  }
  // With implicit TLS the handshake comes before any SMTP byte, since the greeting itself arrives
  // encrypted.
  if (m_options.security == Security::Implicit && !m_connection->StartTls(m_hostName, m_options.trust)) {
    m_tlsProblem = m_connection->SecurityProblem();
    m_status = -1;
    return;
  }
  // Any greeting but 220 ends the conversation; m_status -1 also stops a later Authenticate.
  if (!GetReply() || m_replyCode != 220) {
    m_status = -1;
    return;
  }
  // The NOOP reply is not judged, but it is read whole so that it cannot be taken for HELO's.
  if (Command("NOOP\r\n", kCommandTimeout)) GetReply();
  // Greet sends HELO or EHLO and, for STARTTLS, upgrades and repeats EHLO.
  m_status = Greet() ? 0 : -1;
  // A server that refused EHLO before the upgrade must not get the mail in the clear instead.
  if (m_status != 0 && m_options.security != Security::None && !Secure() && !m_tlsProblem) {
    // Implicit TLS is already secure and a failed upgrade sets its own problem, so this is reached
    // when EHLO was refused before STARTTLS, or when the HELO name holds a line break.
    FailSecurity({TlsProblem::Kind::NotOffered, m_hostName, std::string("EHLO refused: ") + m_lastReply, {}});
  }
}

bool SmtpClient::Greet() {
  // Nothing is sent for such a name; the greeting simply fails.
  if (BreaksCommand(m_heloName)) return false;
  if (m_options.security == Security::None) {
    // Plain HELO learns no extensions: m_extensions stays empty until Authenticate asks with EHLO.
    return Command("HELO " + m_heloName + "\r\n", kCommandTimeout) && GetReply() && m_replyCode == 250;
  }
  if (!Ehlo()) return false;
  if (m_options.security == Security::StartTls) {
    if (!UpgradeWithStartTls()) return false;
    // What the server offered before the upgrade was said in the clear: ask again.
    if (!Ehlo()) return false;
  }
  return true;
}

bool SmtpClient::Ehlo() {
  // Cleared first: a failed EHLO must leave no extensions of an earlier reply, above all none said
  // in the clear before STARTTLS.
  m_extensions.clear();
  if (!Command("EHLO " + m_heloName + "\r\n", kCommandTimeout) || !GetReply() || m_replyCode != 250) return false;
  // The first line greets; every further one names an extension.
  for (std::size_t i = 1; i < m_replyLines.size(); ++i) {
    // Dropping the code and its separator: "250-AUTH PLAIN LOGIN" gives "AUTH PLAIN LOGIN". A line
    // of four characters or fewer gives an empty entry.
    std::string line = m_replyLines[i].size() > 4 ? m_replyLines[i].substr(4) : std::string();
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    m_extensions.push_back(std::move(line));
  }
  return true;
}

void SmtpClient::FailSecurity(TlsProblem problem) {
  m_tlsProblem = std::move(problem);
  TraceLine("SmtpClient: %s\n", m_tlsProblem.Message().c_str());
  // QUIT is sent only for NotOffered, where the plain conversation is still in step; every kind
  // ends with the connection closed, so Connected() turns false.
  if (m_connection && m_connection->Connected() && m_tlsProblem.kind == TlsProblem::Kind::NotOffered) Quit();
  if (m_connection) m_connection->Close();
}

bool SmtpClient::UpgradeWithStartTls() {
  if (!Offers("STARTTLS")) {
    FailSecurity({TlsProblem::Kind::NotOffered, m_hostName, "no STARTTLS in its EHLO reply", {}});
    return false;
  }
  // Anything but 220 is a security failure, never a fallback to sending in the clear.
  if (!Command("STARTTLS\r\n", kCommandTimeout) || !GetReply() || m_replyCode != 220) {
    FailSecurity({TlsProblem::Kind::NotOffered, m_hostName, std::string("STARTTLS refused: ") + m_lastReply, {}});
    return false;
  }
  // The connection's own account of the failure is kept rather than turned into NotOffered.
  if (!m_connection->StartTls(m_hostName, m_options.trust)) {
    m_tlsProblem = m_connection->SecurityProblem();
    return false;
  }
  return true;
}

bool SmtpClient::Offers(std::string_view extension) const {
  for (const std::string& line : m_extensions) {
    // The first word is compared whole and in any case, so "AUTH" does not match "AUTHX".
    const std::string_view word = std::string_view(line).substr(0, line.find(' '));
    if (word.size() == extension.size() && strncasecmp(word.data(), extension.data(), word.size()) == 0) return true;
  }
  return false;
}

std::vector<std::string> SmtpClient::Parameters(std::string_view extension) const {
  std::vector<std::string> words;
  for (const std::string& line : m_extensions) {
    // Only a line whose name is followed by a space counts; a bare "AUTH" without mechanisms
    // yields nothing.
    if (line.size() <= extension.size() || line[extension.size()] != ' ' ||
        strncasecmp(line.data(), extension.data(), extension.size()) != 0) {
      continue;
    }
    std::size_t at = extension.size();
    // Runs of spaces are skipped: "AUTH  PLAIN LOGIN" gives PLAIN and LOGIN. Words of several
    // matching lines are all collected.
    while (at < line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      const std::size_t end = std::min(line.find(' ', at), line.size());
      if (end > at) words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

bool SmtpClient::Connected() const { return m_service.Valid() && m_connection && m_connection->Connected(); }

void SmtpClient::SetTimeout(std::chrono::milliseconds protocolTimeout) {
  // The options may replace the stage's time-out through TimeoutOr; without a connection nothing
  // happens.
  if (m_connection) m_connection->SetTimeout(m_options.TimeoutOr(protocolTimeout));
}

bool SmtpClient::Command(const std::string& command, std::chrono::milliseconds timeout) {
  if (!m_connection) return false;
  SetTimeout(timeout);
  return m_connection->SendString(command) >= 0;
}

bool SmtpClient::GetReply(char* destination) {
  // Reset before reading, so a failed read leaves code -1 and no lines of a previous reply.
  m_status = 0;
  m_replyCode = -1;
  m_replyLines.clear();
  if (!m_connection) {
    m_status = -1;
    return false;
  }
  char line[kLineSize];
  // The whole reply, all its lines, within the stage's time-out: a server that keeps sending
  // cannot hold the thread longer than one that says nothing.
  const std::int64_t deadline = m_connection->Deadline();
  for (int lines = 0;; ++lines) {
    const long count = m_connection->RecvStatusLine(line, kLineSize, deadline);
    // A closed connection is no reply either.
    if (count < 0 || (count == 0 && m_connection->AtEnd()) || lines >= kMostReplyLines) {
      // Reached on a read error, on end of stream, or when a 1001st line arrives: at most 1000
      // lines are kept.
      m_status = -1;
      // What is left of the reply would be read as the answer to the next command.
      m_connection->Close();
      break;
    }
    m_replyLines.emplace_back(line);
    // Each line overwrites the last, so afterwards m_lastReply holds the line that ended the
    // reply.
    std::strncpy(m_lastReply, line, kReplySize - 1);
    m_lastReply[kReplySize - 1] = '\0';
    if (destination) std::memcpy(destination, m_lastReply, kReplySize);
    // Each line sets the code; the final line's code is the one that stays.
    m_replyCode = ParseReplyCode(line);
    if (!IsContinuationLine(line)) break;
  }
  return m_status == 0;
}

bool SmtpClient::Exchange(const std::string& command, std::chrono::milliseconds timeout, int expected,
                          const char* traceFormat) {
  // When Command fails, GetReply is not called and the trace below shows the previous reply.
  const bool ok = Command(command, timeout) && GetReply() && m_replyCode == expected;
  // traceFormat is a printf format with one %s, given the reply text.
  if (traceFormat) TraceLine(traceFormat, m_lastReply);
  return ok;
}

bool SmtpClient::SendSecret(const std::string& line, const char* traceAs) {
  if (!m_connection) return false;
  SetTimeout(kCommandTimeout);
  return m_connection->SendString(line, traceAs) >= 0;
}

std::optional<std::string> SmtpClient::Challenge() const {
  // Only a 334 reply carries a challenge; its text after "334 " is base64.
  if (m_replyCode != 334) return std::nullopt;
  std::string_view text(m_lastReply);
  // A reply shorter than four characters leaves the text empty.
  text.remove_prefix(std::min<std::size_t>(4, text.size()));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return crypto::FromBase64(text);
}

bool SmtpClient::Refused(const char* mechanism) {
  // A challenge we cannot answer is ended with "*" so that the server's state is known again.
  if (m_replyCode == 334 && Command("*\r\n", kCommandTimeout)) GetReply();
  // Always false, so callers can write "return Refused(...)" or "ok || Refused(...)".
  m_authProblem = m_hostName + " refused the login (" + mechanism + "): " + m_lastReply;
  while (!m_authProblem.empty() && m_authProblem.back() == '\r') m_authProblem.pop_back();
  return false;
}

bool SmtpClient::Authenticate(const std::string& user, const std::string& password) {
  m_authProblem.clear();
  // After a failed read or greeting the server's state is unknown, so no login is tried.
  if (!Connected() || m_status != 0) {
    m_authProblem = "not connected to " + m_hostName;
    return false;
  }
  if (BreaksCommand(user)) {
    m_authProblem = "the user name holds a line break";
    return false;
  }
  // A classic conversation began with HELO, which learns nothing of the server's extensions.
  if (m_options.security == Security::None && m_extensions.empty() && !Ehlo()) {
    // Without EHLO the server cannot name an AUTH mechanism, so the login cannot start.
    m_authProblem = m_hostName + " does not offer a login (it does not know EHLO): " + std::string(m_lastReply);
    return false;
  }
  const std::vector<std::string> offered = Parameters("AUTH");
  // Whole mechanism names, compared in any case.
  const auto offers = [&offered](const char* mechanism) {
    return std::any_of(offered.begin(), offered.end(),
                       [mechanism](const std::string& word) { return strcasecmp(word.c_str(), mechanism) == 0; });
  };
  // The first mechanism offered in this order is the only one tried; its failure is not followed
  // by the next.
  if (offers("SCRAM-SHA-256")) return AuthScram(user, password);
  if (offers("CRAM-MD5")) return AuthCramMd5(user, password);
  if (Secure() && offers("PLAIN")) return AuthPlain(user, password);
  if (Secure() && offers("LOGIN")) return AuthLogin(user, password);
  std::string names;
  // Joined by single spaces: {"PLAIN", "LOGIN"} gives "PLAIN LOGIN".
  for (const std::string& word : offered) names += (names.empty() ? "" : " ") + word;
  m_authProblem = offered.empty() ? m_hostName + " does not offer a login (no AUTH in its EHLO reply)"
                                  : m_hostName + " offers no way to log in that keeps the password safe here (" +
                                        names + ")";
  return false;
}

bool SmtpClient::AuthScram(const std::string& user, const std::string& password) {
  ScramSha256 scram(user, password);
  // The client-first message rides on the AUTH line as the initial response; the reply should be a
  // 334 carrying server-first.
  if (!Command("AUTH SCRAM-SHA-256 " + crypto::Base64(scram.ClientFirst()) + "\r\n", kCommandTimeout) ||
      !GetReply()) {
    return Refused("SCRAM-SHA-256");
  }
  const auto serverFirst = Challenge();
  // A reply that is no 334, that does not decode, or that ClientFinal rejects ends in Refused,
  // which cancels with "*".
  const auto final = serverFirst ? scram.ClientFinal(*serverFirst) : std::nullopt;
  if (!final) return Refused("SCRAM-SHA-256");
  if (!SendSecret(crypto::Base64(*final) + "\r\n", "(SCRAM proof)\r\n") || !GetReply()) {
    return Refused("SCRAM-SHA-256");
  }
  // A 334 here carries server-final, which must prove the server's knowledge of the password
  // before the exchange goes on.
  if (m_replyCode == 334) {
    const auto serverFinal = Challenge();
    if (!serverFinal || !scram.ServerVerified(*serverFinal)) {
      // Refused cancels the exchange; its message is then replaced, since the refusal here is the
      // client's.
      Refused("SCRAM-SHA-256");
      m_authProblem = m_hostName + " could not prove that it knows the password; the login was broken off";
      return false;
    }
    // An empty line answers the verified server-final; the server then sends its final code.
    if (!Command("\r\n", kCommandTimeout) || !GetReply()) return Refused("SCRAM-SHA-256");
  }
  return m_replyCode == 235 || Refused("SCRAM-SHA-256");
}

bool SmtpClient::AuthCramMd5(const std::string& user, const std::string& password) {
  if (!Command("AUTH CRAM-MD5\r\n", kCommandTimeout) || !GetReply()) return Refused("CRAM-MD5");
  const auto challenge = Challenge();
  if (!challenge) return Refused("CRAM-MD5");
  // The user name, a space and the hex HMAC-MD5 of the challenge keyed with the password,
  // base64-encoded together.
  const std::string answer = user + " " + crypto::Hex(crypto::HmacMd5(password, *challenge));
  if (!SendSecret(crypto::Base64(answer) + "\r\n", "(CRAM-MD5 answer)\r\n") || !GetReply()) {
    return Refused("CRAM-MD5");
  }
  return m_replyCode == 235 || Refused("CRAM-MD5");
}

bool SmtpClient::AuthPlain(const std::string& user, const std::string& password) {
  // NUL, user, NUL, password: the authorization identity is left empty.
  std::string line = "AUTH PLAIN " + crypto::Base64(std::string(1, '\0') + user + '\0' + password) + "\r\n";
  const bool sent = SendSecret(line, "AUTH PLAIN ****\r\n");
  // The encoded password in this copy is overwritten once sent; the trace only showed traceAs.
  std::fill(line.begin(), line.end(), '\0');
  if (!sent || !GetReply()) return Refused("PLAIN");
  return m_replyCode == 235 || Refused("PLAIN");
}

bool SmtpClient::AuthLogin(const std::string& user, const std::string& password) {
  // LOGIN asks for the user name and then the password with one 334 each; the challenge texts are
  // not read.
  if (!Command("AUTH LOGIN\r\n", kCommandTimeout) || !GetReply() || m_replyCode != 334) return Refused("LOGIN");
  if (!SendSecret(crypto::Base64(user) + "\r\n", "(user name)\r\n") || !GetReply() || m_replyCode != 334) {
    return Refused("LOGIN");
  }
  std::string line = crypto::Base64(password) + "\r\n";
  const bool sent = SendSecret(line, "****\r\n");
  std::fill(line.begin(), line.end(), '\0');
  if (!sent || !GetReply()) return Refused("LOGIN");
  return m_replyCode == 235 || Refused("LOGIN");
}

bool SmtpClient::MailFrom(std::string_view sender, Body body) {
  if (BreaksCommand(sender)) return false;
  // The parameter closes the angle bracket, so both strings begin with ">".
  const char* parameter = body == Body::EightBitMime ? "> BODY=8BITMIME\r\n" : ">\r\n";
  // "Ann <a@b>" gives "MAIL FROM:<a@b>"; the line-break check ran on the raw sender.
  return Exchange("MAIL FROM:<" + CleanAddress(sender) + parameter, kCommandTimeout, 250, "From line: %s\n");
}

bool SmtpClient::RcptTo(std::string_view list) {
  m_refusedRecipient.clear();
  while (!list.empty() && list.front() == ' ') list.remove_prefix(1);
  bool accepted = true;
  // The loop ends at the first recipient refused, leaving the rest of the list unsent.
  while (accepted && !list.empty()) {
    std::string_view rest;
    const std::string_view item = FirstRecipient(list, rest);
    list = rest;
    // An item that does not fit the item buffer, or that would inject a command, is refused
    // rather than cut: a cut address is someone else's address.
    if (item.size() >= kItemSize || BreaksCommand(item)) {
      TraceLine("to line: refused over-long or broken recipient\n");
      m_refusedRecipient = std::string(item);
      std::snprintf(m_lastReply, kReplySize, "the address is too long or broken; it was not offered to the server");
      return false;
    }
    // 251: not local, but the server forwards it; accepted all the same.
    m_replyCode = 0;
    accepted = Exchange("RCPT TO:<" + CleanAddress(item) + ">\r\n", kCommandTimeout, 250, "to line: %s\n") ||
               m_replyCode == 251;
    // The refused recipient is named by its cleaned address.
    if (!accepted) m_refusedRecipient = CleanAddress(item);
  }
  return accepted;
}

// 354 invites the message text.
bool SmtpClient::Data() { return Exchange("DATA\r\n", kDataStartTimeout, 354, "Data line: %s\n"); }

bool SmtpClient::SendText(std::string_view text) {
  if (!m_connection) return false;
  // Each block of text gets the data-block time-out.
  SetTimeout(kDataBlockTimeout);
  return m_connection->SendString(text) >= 0;
}

// Until the server has said 250 the message is the sender's to deliver: a connection that drops
// after the point may cost a duplicate when the message is sent again, never a lost message.
bool SmtpClient::EndData() { return Command("\r\n.\r\n", kDataEndTimeout) && GetReply() && m_replyCode == 250; }

// Open leaves DATA open, so the caller can send more text and call EndData itself.
bool SmtpClient::SendAll(std::string_view text, DataEnd end) {
  if (!Data() || !SendText(text)) return false;
  return end == DataEnd::End ? EndData() : true;
}

bool SmtpClient::Rset() {
  // The trace runs even when nothing was read, and then shows the previous reply.
  const bool sent = Command("RSET\r\n", kCommandTimeout);
  const bool read = sent && GetReply();
  TraceLine("Reset line: %s\n", m_lastReply);
  return read;
}

// QUIT's reply is read but its code is not judged.
bool SmtpClient::Quit() { return Command("QUIT\r\n", kCommandTimeout) && GetReply(); }

}  // namespace net
