/*
 * Applies the time-out, clock and stop signal before connecting, so that the connect itself is
 * bounded by them and can be stopped.
 */
#include "net/TcpClient.h"

namespace net {

TcpClient::TcpClient(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout,
                     kit::Clock* clock, const kit::StopSignal* stop) {
  SetTimeout(timeout);
  SetClock(clock);
  SetStopSignal(stop);
  if (!Connected()) return;
  if (!Connect(address, port, "TcpClient::TcpClient")) {
    // The connect's error is taken before Close and recorded again after it, so that the last
    // error still gives the connect's reason.
    const int error = LastError();
    Close();
    RecordError("TcpClient::TcpClient", error);
  }
}

}  // namespace net
