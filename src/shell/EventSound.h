#pragma once
// Event sounds: event 0 plays `newMailSound`, event 1 `secondSound`, with whichever sound player the
// system has. The player runs in the background; should it fail, the note alarm sounds instead.
#include "shell/UserSettings.h"

namespace shell {

inline constexpr int kSoundPlayed = 0;
inline constexpr int kNoSound = 1;

// Returns kSoundPlayed when a player was started; kNoSound (the caller sounds the alarm) when the
// name is empty, the file is missing or no player is installed.
int PlayEventSound(const UserSettings& settings, int event);

}  // namespace shell
