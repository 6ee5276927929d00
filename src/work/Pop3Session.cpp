/*
 * Connects and logs in to the POP3 server described by a settings snapshot. OpenOnce builds the
 * options, connects, reads the greeting and logs in, and sets code to the first stage that failed.
 * OpenPop3 tries a second time only when the user accepts the certificate problem of the first
 * attempt, using a copy of the snapshot. A client is returned even after a failure, so callers can
 * read its SecurityProblem and LastResponse.
 */
#include "work/Pop3Session.h"

#include "work/CertificateTrust.h"

namespace work {
namespace {

std::unique_ptr<net::Pop3Client> OpenOnce(const shell::SettingsSnapshot& account,
                                          const std::optional<net::Pop3Options>& given, kit::Clock* clock,
                                          const kit::StopSignal* stop, int& code) {
  const shell::ConnectionSettings& connection = account.settings.connection;
  net::Pop3Options options;
  // Options given by the caller replace the port choice, but the security mode and the pinned
  // certificates always come from the account.
  if (given) {
    options = *given;
  } else {
    options.configuredPort = account.popPort;
  }
  options.security = ClientSecurity(connection.popSecurity);
  options.trust.pinned = connection.trustedCertificates;
  // Example: with implicit TLS and configured port 110, the client tries 995; with 2995 it tries
  // 2995 first and then falls back to 995.
  if (!given && options.security == net::Security::Implicit) {
    // The program-wide POP3 port is the unprotected one unless it was moved on purpose.
    if (options.configuredPort == 110) options.configuredPort = 995;
    options.fallbackPorts = {995};
  }
  // The clock and the stop signal are filled in only where the given options leave them unset.
  if (!options.clock) options.clock = clock;
  if (!options.stop) options.stop = stop;
  const shell::UserSettings& s = account.settings;
  auto client = std::make_unique<net::Pop3Client>(shell::FieldText(s.popHost), shell::FieldText(s.popUserName),
                                                  shell::EffectivePopPassword(s),
                                                  net::Pop3Client::PortChoice::ConfiguredFirst, options);
  // code is reset on each call, so the second attempt's result replaces the first.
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

}  // namespace

std::unique_ptr<net::Pop3Client> OpenPop3(const shell::SettingsSnapshot& account,
                                          const std::optional<net::Pop3Options>& given, kit::Clock* clock,
                                          const kit::StopSignal* stop, int& code, const kit::WindowRef& main) {
  auto client = OpenOnce(account, given, clock, stop, code);
  // A raised stop ends the attempt without asking about trust.
  if (code == 0 || (stop && stop->Raised())) return client;
  shell::SettingsSnapshot trusting = account;
  // When the user declines, the first failed client and its code are returned as they are.
  if (!TrustOnRequest(client->SecurityProblem(), trusting, main)) return client;
  return OpenOnce(trusting, given, clock, stop, code);
}

net::Security ClientSecurity(std::int16_t stored) {
  switch (stored) {
    case shell::ConnectionSettings::kStartTls: return net::Security::StartTls;
    case shell::ConnectionSettings::kImplicit: return net::Security::Implicit;
    default: return net::Security::None;
  }
}

std::string Pop3FailureText(const net::Pop3Client& client, int code, const std::string& host) {
  // A certificate problem's message takes precedence over the stage text.
  if (client.SecurityProblem()) return client.SecurityProblem().Message();
  std::string text = net::Pop3Client::StageErrorText(code, host);
  // The server's last reply is added only for a refused login, and only when that reply is not
  // empty.
  if (code == net::Pop3Client::kLoginRefused && client.LastResponse()[0] != '\0') {
    text += " (" + std::string(client.LastResponse()) + ")";
  }
  return text;
}

}  // namespace work
