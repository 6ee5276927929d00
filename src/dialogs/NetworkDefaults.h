#pragma once
// The network page's rules that need no window: the first import of the TCP/IP configuration and
// the default local mail path.
#include <string>

#include "shell/HostEnvironment.h"
#include "shell/UserSettings.h"

namespace dialogs {

// Runs the TCP/IP import when neither host is set. True when it succeeded and filled a host, which
// is when the page tells the user about it.
bool ImportNetworkDefaults(shell::UserSettings& settings, const shell::HostEnvironment& env);

// The mail path offered for local reading: "mail" below the ETC directory, empty without ETC.
std::string DefaultLocalMailPath(const shell::HostEnvironment& env);

}  // namespace dialogs
