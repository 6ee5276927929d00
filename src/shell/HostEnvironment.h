#pragma once
// What the program takes from its environment: the host name ("HOSTNAME", else "HOST") and the
// directory of the network configuration ("ETC"). Either may be missing.
#include <optional>
#include <string>

namespace shell {

struct HostEnvironment {
  std::optional<std::string> hostName;
  std::optional<std::string> etc;

  static HostEnvironment Read();
};

}  // namespace shell
