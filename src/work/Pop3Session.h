#pragma once
// Opening a POP3 conversation as the retrieval and send threads both need it: connected (the
// configured port first), greeted and logged in.
#include <memory>
#include <optional>
#include <string>

#include "kit/Clock.h"
#include "net/Pop3Client.h"
#include "shell/Session.h"

namespace work {

// Opens the account of `account` (its host, user name and password). `code` becomes 0, or the stage
// code of the step that failed (the client is returned all the same, so that the caller can end
// the conversation). Without `options` the snapshot's POP3 port is used.
std::unique_ptr<net::Pop3Client> OpenPop3(const shell::SettingsSnapshot& account,
                                          const std::optional<net::Pop3Options>& options, kit::Clock* clock, int& code);

}  // namespace work
