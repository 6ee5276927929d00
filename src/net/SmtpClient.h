#pragma once
// One conversation with an SMTP server (RFC 5321): greeting, NOOP, HELO, then any number of
// transactions (MAIL, RCPT for each recipient, DATA, the text, the terminating point), then QUIT.
//
// A protected conversation opens with EHLO instead of HELO: with implicit TLS after the handshake,
// with STARTTLS (RFC 3207) once before the upgrade and again after it, since what the server
// offered in the clear cannot be believed.
//
// The message text is sent as given: the caller supplies CR LF line ends and doubled leading points.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ClientOptions.h"
#include "net/Host.h"
#include "net/Service.h"
#include "net/TcpClient.h"

namespace net {

class SmtpClient {
 public:
  // The least a client waits for each reply (RFC 5321 section 4.5.3.2).
  static constexpr std::chrono::milliseconds kGreetingTimeout{5 * 60'000};
  static constexpr std::chrono::milliseconds kCommandTimeout{5 * 60'000};  // MAIL, RCPT and the rest
  static constexpr std::chrono::milliseconds kDataStartTimeout{2 * 60'000};
  static constexpr std::chrono::milliseconds kDataBlockTimeout{3 * 60'000};
  static constexpr std::chrono::milliseconds kDataEndTimeout{10 * 60'000};
  static constexpr int kReplySize = 514;  // the last reply, NUL included
  static constexpr std::size_t kItemSize = 200;  // a recipient item, NUL included
  // A reply of more lines than this is taken for a broken server.
  static constexpr int kMostReplyLines = 1000;

  // Connects to the server (the options' port, else the "smtp", "submission" or "submissions"
  // service by the security), reads the greeting, sends NOOP and HELO (EHLO when protected). When
  // security was asked for and cannot be had, the client is not connected and SecurityProblem()
  // says why.
  SmtpClient(const std::string& host, std::string heloName, const ClientOptions& options = {});

  bool Connected() const;

  // Reads one reply, following "250-" lines to the last; true when every line was read. The last
  // line also goes to the destination (kReplySize bytes) when one is given.
  bool GetReply(char* destination = nullptr);

  // Logs in (RFC 4954) with the best way the server offers in EHLO: SCRAM-SHA-256, CRAM-MD5, then
  // PLAIN and LOGIN, the last two only inside TLS since they send the password itself. False with
  // AuthProblem() saying why (the server's own text when it refused); the password is never traced.
  bool Authenticate(const std::string& user, const std::string& password);
  const std::string& AuthProblem() const { return m_authProblem; }

  // What the message body holds: 8-bit text is announced with BODY=8BITMIME (RFC 6152), which a
  // caller asks for only when the server offered it.
  enum class Body { SevenBit, EightBitMime };
  bool MailFrom(std::string_view sender, Body body = Body::SevenBit);
  // Sends RCPT for each item of a comma-separated list, stopping at the first one refused. True
  // when the last recipient sent was accepted; RefusedRecipient() then names the one refused.
  bool RcptTo(std::string_view list);
  const std::string& RefusedRecipient() const { return m_refusedRecipient; }
  bool Data();
  // Sends message text as it is, by its length.
  bool SendText(std::string_view text);
  // Sends the terminating point; true only when the server accepted the message with 250.
  bool EndData();
  enum class DataEnd { Open, End };
  bool SendAll(std::string_view text, DataEnd end);
  bool Rset();
  bool Quit();

  const TlsProblem& SecurityProblem() const { return m_tlsProblem; }
  bool Secure() const { return m_connection && m_connection->Secure(); }
  // Whether the last EHLO reply named the extension (its first word, any case).
  bool Offers(std::string_view extension) const;
  // The words after the extension's name in the last EHLO reply (the AUTH mechanisms).
  std::vector<std::string> Parameters(std::string_view extension) const;

  int Status() const { return m_status; }
  int ReplyCode() const { return m_replyCode; }
  const char* LastReply() const { return m_lastReply; }
  const Host* ServerHost() const { return m_host.get(); }
  TcpClient* Connection() const { return m_connection.get(); }

 private:
  bool Command(const std::string& command, std::chrono::milliseconds timeout);
  // Sends one command and reads its reply; true when the reply was read and has the code.
  bool Exchange(const std::string& command, std::chrono::milliseconds timeout, int expected,
                const char* traceFormat);
  void SetTimeout(std::chrono::milliseconds protocolTimeout);
  bool Greet();
  // EHLO, keeping the extensions offered; true on 250.
  bool Ehlo();
  bool UpgradeWithStartTls();
  void FailSecurity(TlsProblem problem);
  // Sends a line that carries a secret; the trace shows traceAs.
  bool SendSecret(const std::string& line, const char* traceAs);
  // The decoded text of a 334 challenge; none when the reply is no challenge.
  std::optional<std::string> Challenge() const;
  bool Refused(const char* mechanism);
  bool AuthScram(const std::string& user, const std::string& password);
  bool AuthCramMd5(const std::string& user, const std::string& password);
  bool AuthPlain(const std::string& user, const std::string& password);
  bool AuthLogin(const std::string& user, const std::string& password);

  Service m_service;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<TcpClient> m_connection;
  ClientOptions m_options;
  std::string m_heloName;
  std::string m_hostName;
  TlsProblem m_tlsProblem;
  std::string m_authProblem;
  std::vector<std::string> m_replyLines;  // every line of the last reply
  std::vector<std::string> m_extensions;  // of the last EHLO: one line each, less the code
  int m_status = 0;
  int m_replyCode = -1;
  char m_lastReply[kReplySize] = {};
  std::string m_refusedRecipient;
};

}  // namespace net
