#pragma once
// A server's name and IPv4 address as the system resolver gives them.
#include <cstdint>
#include <string>

namespace net {

class Host {
 public:
  // Resolves a host name or a dotted-decimal address. When nothing resolves, the name is the text
  // that was given and the address is what inet_addr makes of it (all ones for a text that is not a
  // dotted address), so that the connection attempt that follows fails and is reported there.
  explicit Host(const std::string& name);
  // The address in network byte order; the port (network order, 0 for none) only shapes the name
  // used when the reverse look-up fails: "a.b.c.d" or "a.b.c.d:port".
  Host(std::uint32_t address, std::uint16_t port = 0);

  // The machine this program runs on.
  static Host Local();

  const std::string& Name() const { return m_name; }
  std::uint32_t Address() const { return m_address; }  // network byte order
  bool NotFound() const { return m_notFound; }

  // "a.b.c.d", with ":port" when a port (network order) is given.
  static std::string DottedAddress(std::uint32_t address, std::uint16_t port = 0);

 private:
  struct Entry {
    std::string name;
    std::uint32_t address;
  };
  Host() = default;
  void Init(const Entry* entry);
  static bool Resolve(const std::string& name, Entry& entry);

  std::string m_name;
  std::uint32_t m_address = 0;
  bool m_notFound = false;
};

}  // namespace net
