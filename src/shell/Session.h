#pragma once
// The program-wide records of one run: the current user's settings and the start-up options. Every
// part of the program reads the settings through CurrentSettings(); log-in and log-out replace the
// record as a whole on the window thread while automatic work is paused.
#include "shell/StartupOptions.h"
#include "shell/UserSettings.h"

namespace shell {

UserSettings& CurrentSettings();
StartupOptions& CurrentOptions();

}  // namespace shell
