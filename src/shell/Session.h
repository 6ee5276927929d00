#pragma once
// The program-wide records of one run: the current user's settings and the start-up options.
//
// Both belong to the window thread: it alone reads and changes them through CurrentSettings() and
// CurrentOptions() (log-in and log-out replace the settings as a whole, the settings notebook and
// the password prompt edit them). Background threads never touch them. They work from a snapshot
// that the window thread publishes once a change is whole, and each check, purge and send takes
// one snapshot when it begins and keeps to it: a log-in, log-out or save in the middle of a
// conversation never changes its From address, host, user or password, and a record half-way
// through an edit is never seen.
#include <cstdint>
#include <string>

#include "shell/StartupOptions.h"
#include "shell/UserSettings.h"

namespace shell {

UserSettings& CurrentSettings();
StartupOptions& CurrentOptions();

// What a background conversation needs of the two records, copied together.
// Before the first publication it holds the defaults of both.
struct SettingsSnapshot {
  UserSettings settings = UserSettings::Defaults();
  std::string profileFile = StartupOptions{}.userProfileFile;  // where the counters are kept
  std::uint16_t popPort = StartupOptions{}.popPort;            // as given on the command line
};

// Window thread: makes the present CurrentSettings() and CurrentOptions() what every snapshot taken
// from now on holds.
void PublishSettings();
// Any thread: a copy of what was published last.
SettingsSnapshot PublishedSettings();

}  // namespace shell
