#pragma once
// A TCP port found by name in the system's services database (/etc/services).
#include <cstdint>
#include <optional>
#include <string>

namespace net {

class Service {
 public:
  Service(const std::string& name, const std::string& protocol);
  Service(std::uint16_t port, const std::string& protocol);  // port in network byte order

  // A service known without the database: for configured ports and for tests.
  static Service Known(const std::string& name, std::uint16_t port);
  // One that the database did not know.
  static Service Unknown();

  bool Valid() const { return m_name.has_value(); }
  bool NotFound() const { return m_notFound; }
  const std::string& Name() const;
  std::uint16_t Port() const { return m_port; }  // network byte order

 private:
  struct Entry {
    std::string name;
    std::uint16_t port;
  };
  Service() = default;
  void Init(const Entry* entry);

  std::optional<std::string> m_name;
  std::uint16_t m_port = 0;
  bool m_notFound = false;
};

}  // namespace net
