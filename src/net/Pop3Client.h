#pragma once
// One conversation with a POP3 server (RFC 1939): connect, greeting, USER/PASS, STAT, UIDL, RETR,
// DELE, QUIT, and the "XTND XMIT" extension for servers that take outgoing mail.
//
// A client lives for one conversation on one thread. Operations return the result codes of the
// design (true/false, a count or −1, the text or none); Status() and LastResponse() say more.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ClientOptions.h"
#include "net/Host.h"
#include "net/Pop3Response.h"
#include "net/Service.h"
#include "net/TcpClient.h"

namespace net {

// With implicit TLS the services database's entry is "pop3s"; the ports here are the caller's.
struct Pop3Options : ClientOptions {
  // The port tried first (host byte order): the program-wide POP3 port setting.
  std::uint16_t configuredPort = 110;
  // Tried in turn when neither the configured nor the services database's port answers.
  std::vector<std::uint16_t> fallbackPorts{110, 109};
};

class Pop3Client {
 public:
  enum class PortChoice { ConfiguredFirst, ServiceOnly };
  enum class ReadMode { Line, Raw };
  using Progress = std::function<void(std::int32_t)>;

  static constexpr std::chrono::milliseconds kTimeout{120'000};
  static constexpr int kResponseSize = 514;  // the last response, NUL included
  static constexpr std::int32_t kGrowStep = 96'000;

  // Stage codes of a failed conversation, as the callers report them.
  enum Stage : int { kNotConnected = -1, kGreetingRefused = -2, kLoginRefused = -3, kXmitRefused = -4 };
  // The status-bar text for a stage code with the server's name; empty for other codes.
  static std::string StageErrorText(int code, const std::string& host);

  // Connects (trying several ports, see PortChoice) but does not read the greeting.
  Pop3Client(const std::string& host, std::string user, std::string password,
             PortChoice ports = PortChoice::ConfiguredFirst, const Pop3Options& options = {});
  ~Pop3Client();

  bool Connected() const;

  // Reads one response; true when it is positive. With a destination, the text after the status
  // word goes there: whole when length is 0 (the destination then holds kResponseSize bytes), else
  // cut to length − 1 characters and a NUL.
  bool GetResponse(char* destination, int length, ReadMode mode);

  // USER, then PASS only when USER was accepted. Null takes the constructor's value. With STLS
  // security the connection is made secure first (after the greeting); with any security the
  // name and password are said only inside TLS. A server that does not offer STLS stops it here.
  bool Login(const char* user = nullptr, const char* password = nullptr);
  bool Quit();
  // The number of waiting messages (and their total size), or −1.
  int Stat(int* totalSize = nullptr);
  bool Dele(int message);
  // The message text as the server sent it, less the terminating line and the stuffed points; none
  // on a negative response. When the server drops or stalls mid-transfer, sends a line without end
  // (16 MB without a line feed; 4 KB in a listing) or the owner stops the conversation, what
  // arrived is returned and TransferComplete() is false; the connection is then closed so that no
  // later command (a DELE) can reach the server in this conversation.
  std::optional<std::string> Retr(int message);
  // The unique-id listing, one "number uid" line per message; same rules as Retr.
  std::optional<std::string> Uidl();
  bool TransferComplete() const { return m_transferComplete; }

  enum class XmitEnd { Open, End };
  // Opens the transfer and sends text (empty: none yet), by its length like SendText.
  bool XtndXmit(std::string_view text, XmitEnd end);
  bool SendText(std::string_view text);
  bool EndXmit();

  void SetProgress(Progress progress) { m_progress = std::move(progress); }

  // Why the connection is not secure when it had to be; empty otherwise.
  const TlsProblem& SecurityProblem() const { return m_tlsProblem; }
  bool Secure() const { return m_connection && m_connection->Secure(); }

  int Status() const { return m_status; }
  const char* LastResponse() const { return m_lastResponse; }
  std::int32_t ExpectedSize() const { return m_expectedSize; }
  std::int32_t AnnouncedSize() const { return m_announcedSize; }
  const Host& ServerHost() const { return *m_host; }
  const Service& ServiceEntry() const { return m_service; }
  // The socket, or null when no connection came up.
  TcpClient* Connection() const { return m_connection.get(); }

 private:
  bool ConnectTo(const std::string& host, std::uint16_t port);
  bool UpgradeWithStls();
  bool SendCommand(std::string_view command, const char* traceAs = nullptr);
  // Reads a response into raw (the line, or the whole first block in raw mode), sets the status and
  // the last response; the count read. The status line must end within one time-out from the start
  // and within Tcp::kMostStatusLine; when it does not, or cannot be read, the connection is closed
  // (the stream is out of step) and the count is negative or 0.
  long ReadResponse(ReadMode mode, std::string& raw);
  enum class Transfer { Message, Listing };
  std::optional<std::string> ReadMultiLine(const char* command, Transfer kind);
  void Report(std::int32_t value) const;

  Service m_service;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<TcpClient> m_connection;
  Pop3Options m_options;
  std::string m_hostName;
  TlsProblem m_tlsProblem;
  std::string m_user;
  std::string m_password;
  int m_status = 0;
  std::int32_t m_expectedSize = 0;
  std::int32_t m_announcedSize = 0;
  bool m_transferComplete = false;
  char m_lastResponse[kResponseSize] = {};
  Progress m_progress;
};

}  // namespace net
