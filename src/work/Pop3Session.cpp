#include "work/Pop3Session.h"

namespace work {

std::unique_ptr<net::Pop3Client> OpenPop3(const shell::SettingsSnapshot& account,
                                          const std::optional<net::Pop3Options>& given, kit::Clock* clock, int& code) {
  net::Pop3Options options;
  if (given) {
    options = *given;
  } else {
    options.configuredPort = account.popPort;
  }
  if (!options.clock) options.clock = clock;
  const shell::UserSettings& s = account.settings;
  auto client = std::make_unique<net::Pop3Client>(shell::FieldText(s.popHost), shell::FieldText(s.popUserName),
                                                  shell::EffectivePopPassword(s),
                                                  net::Pop3Client::PortChoice::ConfiguredFirst, options);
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
