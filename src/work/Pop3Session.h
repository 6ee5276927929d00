#pragma once
// Opening a POP3 conversation as the retrieval and send threads both need it: connected (the
// configured port first), greeted and logged in.
#include <memory>
#include <optional>
#include <string>

#include "kit/Clock.h"
#include "kit/StopSignal.h"
#include "kit/Window.h"
#include "net/Pop3Client.h"
#include "shell/Session.h"

namespace work {

// Opens the account of `account` (its host, user name and password). `code` becomes 0, or the stage
// code of the step that failed (the client is returned all the same, so that the caller can end
// the conversation). Without `options` the snapshot's POP3 port is used. `stop` (when set) ends the
// conversation at once when raised.
// The connection's protection and the trusted certificates are always the account's. A certificate
// refused as untrusted is put to the user (see TrustOnRequest, `main` takes the pin), and once
// trusted the conversation is opened again at once.
std::unique_ptr<net::Pop3Client> OpenPop3(const shell::SettingsSnapshot& account,
                                          const std::optional<net::Pop3Options>& options, kit::Clock* clock,
                                          const kit::StopSignal* stop, int& code, const kit::WindowRef& main);

// The account's connection protection as the protocol clients take it.
net::Security ClientSecurity(std::int16_t stored);

// The status-bar text for a failed POP3 conversation: why the connection could not be made secure,
// the server's own words for a refused log-in, else the stage's text.
std::string Pop3FailureText(const net::Pop3Client& client, int code, const std::string& host);

}  // namespace work
