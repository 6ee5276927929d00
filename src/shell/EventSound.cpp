#include "shell/EventSound.h"

#include <sys/stat.h>
#include <thread>
#include <vector>

#include "kit/DialogService.h"
#include "kit/Process.h"
#include "kit/Trace.h"

namespace shell {
namespace {

struct Player {
  const char* program;
  std::vector<std::string> options;
};

// In order of preference; each takes the file as its last argument.
const Player kPlayers[] = {
    {"paplay", {}},
    {"pw-play", {}},
    {"aplay", {"-q"}},
    {"play", {"-q"}},
    {"ffplay", {"-nodisp", "-autoexit", "-loglevel", "quiet"}},
};

}  // namespace

int PlayEventSound(const UserSettings& settings, int event) {
  std::string file = event == 0 ? settings.newMailSound : settings.secondSound;
  struct stat st{};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kNoSound;
  // A name beginning with "-" must not be taken for a player option.
  if (file[0] == '-') file = "./" + file;
  for (const auto& player : kPlayers) {
    auto path = kit::FindOnPath(player.program);
    if (!path) continue;
    std::vector<std::string> argv{*path};
    argv.insert(argv.end(), player.options.begin(), player.options.end());
    argv.push_back(file);
    auto child = kit::SpawnProgram(argv, kit::ChildOutput::Discard);
    if (!child.Started()) continue;
    TraceLine("PlayEventSound: %s %s\n", player.program, file.c_str());
    // Reap the player without holding up the caller; a player that fails still gets the alarm.
    std::thread([pid = child.pid] {
      if (kit::WaitForProcess(pid) != 0) kit::Dialogs().Alarm(kit::WA_NOTE);
    }).detach();
    return kSoundPlayed;
  }
  return kNoSound;
}

}  // namespace shell
