#pragma once
// Client options for tests: every service name resolves to one port on 127.0.0.1, and waits are
// short.
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>

#include "net/ClientOptions.h"
#include "net/Service.h"

namespace testing_support {

inline net::ClientOptions OptionsForPort(std::uint16_t port,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  net::ClientOptions options;
  options.timeout = timeout;
  options.lookupService = [port](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(port));
  };
  return options;
}

}  // namespace testing_support
