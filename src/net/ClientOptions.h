#pragma once
// What a protocol client needs from its surroundings beyond the server's name: how long to wait
// for the server, on which clock, what stops it early, and where service names are looked up. The defaults are the
// program's; tests shorten the time-out, move a virtual clock or point a service at a test port.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "net/Service.h"
#include "net/Tls.h"

namespace kit {
class Clock;
class StopSignal;
}

namespace net {

// How a conversation is protected: not at all, by the protocol's own upgrade command (STARTTLS,
// STLS) before anything private is said, or by TLS from the first byte on the protocol's TLS port.
enum class Security { None, StartTls, Implicit };

struct ClientOptions {
  Security security = Security::None;
  // Which certificates are believed (the system's store always).
  TlsTrust trust;
  // The server's port (host byte order) where the protocol client takes one from here; 0: the
  // services database's port for the protocol and security.
  std::uint16_t port = 0;
  // Bounds every wait for the server; zero keeps the protocol's own time-outs.
  std::chrono::milliseconds timeout{0};
  kit::Clock* clock = nullptr;  // null: the program's default clock
  // The owning thread's stop: raised, it ends the conversation at once (a failed operation whose
  // connection says StopRequested). Null: only the time-outs end a wait.
  const kit::StopSignal* stop = nullptr;
  // Looks a service up by name and protocol; the services database when empty.
  std::function<Service(const std::string& name, const std::string& protocol)> lookupService;

  Service LookUp(const std::string& name, const std::string& protocol) const {
    return lookupService ? lookupService(name, protocol) : Service(name, protocol);
  }
  std::chrono::milliseconds TimeoutOr(std::chrono::milliseconds protocolTimeout) const {
    return timeout.count() > 0 ? timeout : protocolTimeout;
  }
};

}  // namespace net
