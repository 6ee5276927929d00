#pragma once
// A Tcp that connects itself when it is built.
#include <cstdint>

#include "net/Tcp.h"

namespace net {

class TcpClient : public Tcp {
 public:
  // Address and port in network byte order. When the connection fails the socket is closed: the
  // connected test is false and the last error holds the reason. The time-out bounds the connect
  // and is kept for every later wait; clock null means the program's default clock. A stop signal
  // raised ends the connect, and every later wait, at once (see Tcp::SetStopSignal).
  TcpClient(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout = kDefaultTimeout,
            kit::Clock* clock = nullptr, const kit::StopSignal* stop = nullptr);
};

}  // namespace net
