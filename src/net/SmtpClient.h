#pragma once
// One conversation with an SMTP server (RFC 5321): greeting, NOOP, HELO, then any number of
// transactions (MAIL, RCPT for each recipient, DATA, the text, the terminating point), then QUIT.
//
// The message text is sent as given: the caller supplies CR LF line ends and doubled leading points.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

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

  // Connects to the "smtp" service of the server, reads the greeting, sends NOOP and HELO.
  SmtpClient(const std::string& host, std::string heloName, const ClientOptions& options = {});

  bool Connected() const;

  // Reads one reply, following "250-" lines to the last; true when every line was read. The last
  // line also goes to the destination (kReplySize bytes) when one is given.
  bool GetReply(char* destination = nullptr);

  bool MailFrom(std::string_view sender);
  // Sends RCPT for each item of a comma-separated list, stopping at the first one refused. True
  // when the last recipient sent was accepted.
  bool RcptTo(std::string_view list);
  bool Data();
  // Sends message text as it is, by its length.
  bool SendText(std::string_view text);
  // Sends the terminating point; true only when the server accepted the message with 250.
  bool EndData();
  enum class DataEnd { Open, End };
  bool SendAll(std::string_view text, DataEnd end);
  bool Rset();
  bool Quit();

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

  Service m_service;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<TcpClient> m_connection;
  ClientOptions m_options;
  std::string m_heloName;
  std::string m_hostName;
  int m_status = 0;
  int m_replyCode = -1;
  char m_lastReply[kReplySize] = {};
};

}  // namespace net
