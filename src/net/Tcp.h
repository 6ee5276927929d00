#pragma once
// One IPv4 stream socket with a receive block from which it hands out whole lines.
//
// Every wait for the peer (receiving, sending into a full socket, connecting) is bounded by a
// time-out measured on a kit::Clock, so that a server that goes silent ends the operation with a
// failure instead of holding the thread (and whatever lock it holds) for ever. A stop signal, when
// one is set, ends every wait at once: the program leaving never waits out a time-out.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Tls.h"

namespace kit {
class Clock;
class StopSignal;
}

namespace net {

class Tcp {
 public:
  static constexpr int kBlockSize = 514;
  static constexpr std::chrono::milliseconds kDefaultTimeout{120'000};
  // The protocols allow 512 octets; what a lenient reading takes from a quirky server before it
  // counts the line as an attack.
  static constexpr std::size_t kMostStatusLine = 4096;

  Tcp();
  virtual ~Tcp();
  Tcp(const Tcp&) = delete;
  Tcp& operator=(const Tcp&) = delete;

  bool Connected() const { return m_socket >= 0; }
  void Close();

  // Turns the connection into a secure one for host: the TLS handshake, then the judgement of the
  // server's certificate. From then on every send and receive is encrypted and keeps the same
  // time-outs. On failure the connection is closed and SecurityProblem() says why. Bytes the peer
  // sent before the handshake and that were not yet read count as a failure: they could only be
  // someone's attempt to speak in the secure conversation's name.
  bool StartTls(const std::string& host, const TlsTrust& trust);
  bool Secure() const { return m_tls != nullptr; }
  const TlsProblem& SecurityProblem() const { return m_tlsProblem; }

  // Sends all bytes (waiting while the peer does not read, up to the time-out). The count sent, or
  // negative on failure.
  long Send(const void* data, std::size_t length);
  // Sends the text (by its length: a NUL in it is sent like any other byte) and traces it, or traces
  // traceAs in its place (for commands that carry a secret).
  long SendString(std::string_view text, const char* traceAs = nullptr);

  // One read of at most size − 1 bytes (size when it is 1); a NUL follows the data when there is
  // room. What RecvLine has read ahead (or PutBack handed back) is handed out first. The count, 0 at
  // end of stream, negative on failure or time-out.
  long Recv(char* buffer, int size);
  // The same, the wait ending by deadline (see Deadline).
  long Recv(char* buffer, int size, std::int64_t deadline);
  // The next line of the stream, without its line feed (a carriage return before it stays). A line
  // longer than capacity − 1 comes back in pieces. The length, 0 at end of stream (and for a bare
  // line feed), negative on failure or time-out. Each read waits up to the time-out.
  long RecvLine(char* out, int capacity);
  // The same, but every read ends by deadline (see Deadline): a peer that keeps trickling bytes
  // cannot stretch one reply past it.
  long RecvLine(char* out, int capacity, std::int64_t deadline);
  // The moment one time-out from now on the connection's clock, for a wait that must end as a whole.
  std::int64_t Deadline() const;
  // One status line of a reply (SMTP, POP3, NNTP), every read ending by deadline. A line longer
  // than capacity − 1 is cut, its rest read and dropped; one longer than kMostStatusLine is a
  // failure (EMSGSIZE), so that a peer sending an endless line costs neither memory nor time. The
  // length, 0 at end of stream (and for a bare line feed), negative on failure, time-out or stop.
  long RecvStatusLine(char* out, int capacity, std::int64_t deadline);
  // Reads and drops the rest of a status line of which `seen` bytes were taken already, by
  // deadline. False on failure, time-out or stop, or when the line is longer than kMostStatusLine.
  bool SkipRestOfLine(std::size_t seen, std::int64_t deadline);
  // Whether the last RecvLine returned a piece of a longer line: the rest follows as the next line.
  bool LineCut() const { return m_lineCut; }
  // Whether the peer has closed its side.
  bool AtEnd() const { return m_atEnd; }
  // Hands back bytes a caller received but that belong to what follows (the next reply after the
  // end of a multi-line response): the next Recv or RecvLine returns them first.
  void PutBack(std::string_view bytes);

  // how: 0 both directions, negative receiving, positive sending.
  int Shutdown(int how);
  int IoCtl(unsigned long command, void* data, int length);
  // Polls without waiting: positive when ready, 0 when not, the last error on failure.
  int ReadySend();
  int ReadyRecv();
  int SetOption(int option, std::int32_t value);
  int GetOption(int option, std::int32_t* value);

  int Socket() const { return m_socket; }
  int LastError() const { return m_lastError; }
  // Names the operation that failed last; for diagnostics only.
  const char* LastErrorLabel() const { return m_lastErrorLabel; }

  void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
  std::chrono::milliseconds Timeout() const { return m_timeout; }
  // The clock the time-outs are measured on (the program's default clock when none is set).
  void SetClock(kit::Clock* clock) { m_clock = clock; }
  // Once stop is raised every wait and every later receive, send or connect fails with ECANCELED.
  // The signal must outlive the connection; null: nothing stops it but its time-outs.
  void SetStopSignal(const kit::StopSignal* stop) { m_stop = stop; }
  // Whether the owner asked to stop: a failure then is the stop, not the peer's doing.
  bool StopRequested() const;

 protected:
  // Connects to address and port (both in network byte order); false with the error recorded.
  bool Connect(std::uint32_t address, std::uint16_t port, const char* label);
  int RecordError(const char* label, int error);

  int m_socket = -1;

 private:
  // 0 when the socket is ready for events, −1 (recorded under label) on failure or time-out.
  int WaitFor(short events, const char* label);
  int WaitUntil(short events, std::int64_t deadline, const char* label);
  long SecureSend(const char* data, std::size_t length);
  long SecureReceive(char* buffer, std::size_t length, const char* label, std::int64_t deadline);
  // One receive of at most length bytes, waiting until deadline (none: up to the time-out).
  long ReceiveSome(char* buffer, std::size_t length, const char* label, std::optional<std::int64_t> deadline = {});
  long ReceiveLine(char* out, int capacity, std::optional<std::int64_t> deadline);
  long Receive(char* buffer, int size, std::optional<std::int64_t> deadline);
  // True (with ECANCELED recorded under label) when the owner asked to stop.
  bool Cancelled(const char* label);
  int Ready(short events, const char* label);
  kit::Clock& Clock() const;

  // Read ahead by RecvLine or handed back by PutBack; never shorter than kBlockSize + 1.
  std::vector<char> m_block = std::vector<char>(kBlockSize + 1);
  int m_blockLength = 0;
  int m_cursor = 0;  // next unread byte of m_block; equal to m_blockLength when used up
  bool m_lineCut = false;
  bool m_atEnd = false;
  int m_lastError = 0;
  const char* m_lastErrorLabel = "";
  std::chrono::milliseconds m_timeout = kDefaultTimeout;
  kit::Clock* m_clock = nullptr;
  const kit::StopSignal* m_stop = nullptr;
  std::unique_ptr<TlsLayer> m_tls;
  TlsProblem m_tlsProblem;
};

}  // namespace net
