#pragma once
// The account the check and send tests run as: ann, reading by POP3 from 127.0.0.1 with automatic
// checks off (nothing is fetched unless a test asks).
#include <string>

#include "shell/UserSettings.h"

namespace testing_support {

inline shell::UserSettings AnnsAccount(const std::string& userDirectory) {
  shell::UserSettings settings = shell::UserSettings::Defaults();
  settings.readVia = 1;
  shell::SetField(settings.popHost, "127.0.0.1");
  shell::SetField(settings.popUserName, "ann");
  shell::SetField(settings.popPassword, "pw");
  shell::SetField(settings.smtpHost, "127.0.0.1");
  shell::SetField(settings.fromAddress, "ann@home.test");
  shell::SetField(settings.userDirectory, userDirectory);
  settings.deliverVia = 0;
  settings.removeFromServer = 0;
  settings.autoCheck = 0;
  return settings;
}

// Joe, another profile of the same servers, in the store "joe" (log-in password "Sesame").
inline shell::UserSettings JoesAccount(const shell::UserSettings& ann) {
  shell::UserSettings joe = ann;
  shell::SetField(joe.userDirectory, "joe");
  shell::SetField(joe.loginPassword, "Sesame");
  shell::SetField(joe.popUserName, "joe");
  shell::SetField(joe.popPassword, "jpw");
  shell::SetField(joe.fromAddress, "joe@joe.test");
  return joe;
}

}  // namespace testing_support
