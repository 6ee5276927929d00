#include "shell/Session.h"

namespace shell {

UserSettings& CurrentSettings() {
  static UserSettings settings = UserSettings::Defaults();
  return settings;
}

StartupOptions& CurrentOptions() {
  static StartupOptions options;
  return options;
}

}  // namespace shell
