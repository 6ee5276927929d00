/*
 * Reads the host name, taking HOSTNAME before HOST, and ETC; an unset variable leaves its optional
 * empty.
 */
#include "shell/HostEnvironment.h"

#include <cstdlib>

namespace shell {

HostEnvironment HostEnvironment::Read() {
  HostEnvironment env;
  if (const char* h = std::getenv("HOSTNAME"))
    env.hostName = h;
  else if (const char* h2 = std::getenv("HOST"))
    env.hostName = h2;
  if (const char* e = std::getenv("ETC")) env.etc = e;
  return env;
}

}  // namespace shell
