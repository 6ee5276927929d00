/*
 * Resolves IPv4 hosts with the system resolver, both ways: a name through inet_pton and
 * getaddrinfo, an address through getnameinfo. Successful look-ups go through Init, which sets
 * name, address and the not-found flag together; the failure paths set the name and address
 * themselves.
 */
#include "net/Host.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

bool Host::Resolve(const std::string& name, Entry& entry) {
  // A dotted address needs no resolver: asking one would only send it to a name server for no
  // gain (and take time when there is none).
  in_addr numeric{};
  if (::inet_pton(AF_INET, name.c_str(), &numeric) == 1) {
    // The given text stays the name, with no reverse look-up.
    entry = {name, numeric.s_addr};
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;  // the clients speak IPv4 only
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* result = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  // Only the first result is used: its canonical name when the resolver gives one, else the name
  // that was asked for.
  entry.name = result->ai_canonname ? result->ai_canonname : name;
  entry.address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return true;
}

Host::Host(const std::string& name) {
  Entry entry;
  if (Resolve(name, entry)) {
    Init(&entry);
    return;
  }
  Init(nullptr);
  m_name = name;
  m_address = ::inet_addr(name.c_str());
}

Host::Host(std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char name[NI_MAXHOST];
  // NI_NAMEREQD makes the call fail rather than return the dotted form when no name is known, so
  // the fallback below builds it, with the port.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) == 0) {
    Entry entry{name, address};
    Init(&entry);
    return;
  }
  // m_notFound stays false on this path.
  m_name = DottedAddress(address, port);
  m_address = address;
}

Host Host::Local() {
  char name[512] = {};
  Host host;
  Entry entry;
  // The buffer is zeroed and one byte is held back, so a name the call truncates still ends in a
  // NUL.
  if (::gethostname(name, sizeof name - 1) == 0 && Resolve(name, entry)) {
    host.Init(&entry);
  } else {
    host.Init(nullptr);
  }
  return host;
}

void Host::Init(const Entry* entry) {
  if (!entry) {
    m_notFound = true;
    m_name.clear();
    m_address = 0;
    return;
  }
  m_notFound = false;
  m_name = entry->name;
  m_address = entry->address;
}

std::string Host::DottedAddress(std::uint32_t address, std::uint16_t port) {
  // Network byte order puts the first dotted number first in memory, so the bytes print in order
  // on any machine.
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  char text[32];
  if (port) {
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], unsigned{ntohs(port)});
  } else {
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  }
  return text;
}

}  // namespace net
