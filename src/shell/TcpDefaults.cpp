/*
 * Reads the current connection's section of "tcpos2.ini" in the ETC directory and copies its SMTP
 * host, sender address and POP3 values into the settings record, returning 0 or one of the two
 * failure codes.
 */
#include "shell/TcpDefaults.h"

#include "kit/Profile.h"
#include "kit/Trace.h"

namespace shell {

int ImportTcpDefaults(UserSettings& settings, const HostEnvironment& env) {
  // Both failure returns come before any SetField, so the record is left as it was.
  if (!env.etc) return kTcpImportNoEtc;
  kit::Profile ini(*env.etc + "/tcpos2.ini");
  if (!ini.FileExisted() || ini.Damaged()) return kTcpImportNotOpened;

  // The CONNECTION section only names the section to use, and every key below is read from that
  // named section.
  std::string connection = ini.QueryString("CONNECTION", "CURRENT_CONNECTION", 82);
  auto text = [&](const char* key, std::size_t capacity) { return ini.QueryString(connection, key, capacity); };
  std::string popServer = text("POPSRVR", 82);
  std::string popId = text("POP_ID", 82);
  std::string popPassword = text("POP_PWD", 82);
  std::string domain = text("DOMAIN_NAME", 82);
  std::string hostName = text("HOSTNAME", 80);
  std::string replyDomain = text("REPLY_DOMAIN", 512);
  std::string replyId = text("REPLY_ID", 512);
  std::string userName = text("USER_NAME", 512);

  // For example, host "mail" and domain "example.org" give "mail.example.org", and an empty host
  // gives the domain alone.
  SetField(settings.smtpHost, (hostName.empty() ? std::string() : hostName + ".") + domain);
  std::string from = replyId + "@" + replyDomain;
  if (!userName.empty()) from += " (" + userName + ")";
  SetField(settings.fromAddress, from);
  SetField(settings.popHost, popServer);
  SetField(settings.popUserName, popId);
  SetField(settings.popPassword, popPassword);
  TraceLine("ImportTcpDefaults: connection %s, POP3 host %s\n", connection.c_str(), popServer.c_str());
  return 0;
}

}  // namespace shell
