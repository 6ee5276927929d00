/*
 * Carries out the network page's defaults without a window: a one-time import of hosts and the
 * local mail path below ETC.
 */
#include "dialogs/NetworkDefaults.h"

#include "shell/TcpDefaults.h"

namespace dialogs {

bool ImportNetworkDefaults(shell::UserSettings& settings, const shell::HostEnvironment& env) {
  // Any host already set means the user has configured the page, so nothing is imported.
  if (settings.popHost[0] != '\0' || settings.smtpHost[0] != '\0') return false;
  if (shell::ImportTcpDefaults(settings, env) != 0) return false;
  // A successful import that filled neither host is still reported as false.
  return settings.popHost[0] != '\0' || settings.smtpHost[0] != '\0';
}

std::string DefaultLocalMailPath(const shell::HostEnvironment& env) {
  if (!env.etc || env.etc->empty()) return {};
  std::string path = *env.etc;
  // Both "/etc" and "/etc/" give "/etc/mail".
  if (path.back() != '/') path += '/';
  return path + "mail";
}

}  // namespace dialogs
