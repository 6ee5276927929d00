/*
 * Keeps the window thread's two records as function-local statics and hands background threads a
 * copy of them, guarded by one mutex.
 */
#include "shell/Session.h"

#include <mutex>

namespace shell {

namespace {

struct Published {
  std::mutex lock;
  SettingsSnapshot snapshot;
};

Published& Shared() {
  static Published published;
  return published;
}

}  // namespace

UserSettings& CurrentSettings() {
  static UserSettings settings = UserSettings::Defaults();
  return settings;
}

StartupOptions& CurrentOptions() {
  static StartupOptions options;
  return options;
}

void PublishSettings() {
  // Copied outside the lock: only the window thread writes the records being copied.
  SettingsSnapshot next{CurrentSettings(), CurrentOptions().userProfileFile, CurrentOptions().popPort};
  Published& shared = Shared();
  std::lock_guard hold(shared.lock);
  // Building the snapshot first keeps the lock held only for the move.
  shared.snapshot = std::move(next);
}

SettingsSnapshot PublishedSettings() {
  Published& shared = Shared();
  std::lock_guard hold(shared.lock);
  // Returning by value lets the caller keep its copy after the lock is released.
  return shared.snapshot;
}

}  // namespace shell
