#pragma once
// What a protocol client needs from its surroundings beyond the server's name: how long to wait
// for the server, on which clock, and where service names are looked up. The defaults are the
// program's; tests shorten the time-out, move a virtual clock or point a service at a test port.
#include <chrono>
#include <functional>
#include <string>

#include "net/Service.h"

namespace kit {
class Clock;
}

namespace net {

struct ClientOptions {
  // Bounds every wait for the server; zero keeps the protocol's own time-outs.
  std::chrono::milliseconds timeout{0};
  kit::Clock* clock = nullptr;  // null: the program's default clock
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
