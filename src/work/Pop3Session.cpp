#include "work/Pop3Session.h"

#include "shell/Session.h"

namespace work {

std::unique_ptr<net::Pop3Client> OpenPop3(const std::string& host, const std::string& user, const std::string& password,
                                          const std::optional<net::Pop3Options>& given, kit::Clock* clock, int& code) {
  net::Pop3Options options;
  if (given) {
    options = *given;
  } else {
    options.configuredPort = shell::CurrentOptions().popPort;
  }
  if (!options.clock) options.clock = clock;
  auto client =
      std::make_unique<net::Pop3Client>(host, user, password, net::Pop3Client::PortChoice::ConfiguredFirst, options);
  code = 0;
  if (!client->Connected()) {
    code = net::Pop3Client::kNotConnected;
  } else if (!client->GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line)) {
    code = net::Pop3Client::kGreetingRefused;
  } else if (!client->Login()) {
    code = net::Pop3Client::kLoginRefused;
  }
  return client;
}

}  // namespace work
