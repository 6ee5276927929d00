#pragma once
// Network defaults taken from the TCP/IP product's "tcpos2.ini" in the "ETC" directory.
#include "shell/HostEnvironment.h"
#include "shell/UserSettings.h"

namespace shell {

inline constexpr int kTcpImportNoEtc = 1;
inline constexpr int kTcpImportNotOpened = 2;

// Fills smtpHost, fromAddress, popHost, popUserName and popPassword from the current connection.
// Returns 0, or kTcpImportNoEtc / kTcpImportNotOpened with the record unchanged.
int ImportTcpDefaults(UserSettings& settings, const HostEnvironment& env);

// The settings notebook's note when the import filled in a host.
inline constexpr const char* kTcpDefaultsFoundTitle = "Existing TCPOS2.INI Values Found";
inline constexpr const char* kTcpDefaultsFoundText =
    "Default settings file \"TCPOS2.INI\" was found and its values used as initial defaults.  Please look "
    "over this data and correct as appropriate.";

}  // namespace shell
