/*
 * Fills a service from the system database through the reentrant look-ups, or from given values
 * through Known and Unknown; every path ends in Init, which alone sets the name, the port and the
 * not-found flag.
 */
#include "net/Service.h"

#include <netdb.h>

namespace net {
namespace {
// The reentrant look-ups: each client runs on its own thread.
constexpr std::size_t kEntryBuffer = 1024;
}  // namespace

Service::Service(const std::string& name, const std::string& protocol) {
  servent entry{};
  servent* found = nullptr;
  char buffer[kEntryBuffer];
  ::getservbyname_r(name.c_str(), protocol.c_str(), &entry, buffer, sizeof buffer, &found);
  // Only a non-null found counts as a hit, whatever the call returned.
  if (!found) {
    Init(nullptr);
    return;
  }
  // s_port already holds network byte order, so it is only narrowed, never swapped.
  Entry e{found->s_name, static_cast<std::uint16_t>(found->s_port)};
  Init(&e);
}

Service::Service(std::uint16_t port, const std::string& protocol) {
  servent entry{};
  servent* found = nullptr;
  char buffer[kEntryBuffer];
  ::getservbyport_r(port, protocol.c_str(), &entry, buffer, sizeof buffer, &found);
  if (!found) {
    Init(nullptr);
    return;
  }
  Entry e{found->s_name, static_cast<std::uint16_t>(found->s_port)};
  Init(&e);
}

Service Service::Known(const std::string& name, std::uint16_t port) {
  Service service;
  Entry e{name, port};
  service.Init(&e);
  return service;
}

Service Service::Unknown() {
  Service service;
  service.Init(nullptr);
  return service;
}

void Service::Init(const Entry* entry) {
  if (!entry) {
    m_notFound = true;
    m_name.reset();
    m_port = 0;
    return;
  }
  m_notFound = false;
  m_name = entry->name;
  m_port = entry->port;
}

const std::string& Service::Name() const {
  // Static, so the reference returned for a nameless service outlives the call.
  static const std::string none;
  return m_name ? *m_name : none;
}

}  // namespace net
