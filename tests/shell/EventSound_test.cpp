/*
 * Checks that PlayEventSound hands an event's configured sound file to a player program found on
 * PATH, and how it handles missing files, empty names, no player or a failing player. Each test
 * writes stub players as shell scripts into a scratch directory, narrows PATH to it with PathOnly,
 * and then waits for the stub's side effects, because playing goes on after the call returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "shell/EventSound.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

using namespace shell;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WaitFor;

namespace {

// Puts only `dir` on PATH for the scope.
class PathOnly {
 public:
  // Keeps the current PATH, or an empty string when it is unset, so the destructor can put it
  // back.
  explicit PathOnly(const std::string& dir) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", dir.c_str(), 1);
  }
  ~PathOnly() { ::setenv("PATH", m_old.c_str(), 1); }

 private:
  std::string m_old;
};

// The shell line and mode 0700 let the script run as a program when it is looked up on PATH.
void WritePlayer(const TempDir& bin, const std::string& name, const std::string& script) {
  bin.Write(name, "#!/bin/sh\n" + script);
  ::chmod((bin / name).c_str(), 0700);
}

TEST(PlayEventSound, PlaysTheEventsFileWithAnInstalledPlayer) {
  TempDir bin, data;
  // The list of arguments appears whole or not at all: written beside, then renamed.
  WritePlayer(bin, "aplay",
              "printf '%s\\n' \"$@\" > \"" + data.Path() + "/playing\" && /bin/mv \"" + data.Path() + "/playing\" \"" +
                  data.Path() + "/played\"\n");
  data.Write("new.wav", "RIFF");
  auto s = UserSettings::Defaults();
  s.newMailSound = data / "new.wav";
  s.secondSound = data / "missing.wav";
  PathOnly path(bin.Path());

  // Index 0 selects newMailSound and index 1 secondSound; the stub records its arguments, here
  // "-q" and then the file path.
  ASSERT_EQ(PlayEventSound(s, 0), kSoundPlayed);
  ASSERT_TRUE(WaitFor([&] { return data.Exists("played"); }));
  EXPECT_EQ(data.Read("played"), "-q\n" + data.Path() + "/new.wav\n");
  EXPECT_EQ(PlayEventSound(s, 1), kNoSound);
  s.newMailSound.clear();
  EXPECT_EQ(PlayEventSound(s, 0), kNoSound);
}

TEST(PlayEventSound, NoPlayerOrAFailingPlayerMeansTheAlarm) {
  ScriptedDialogs dialogs;
  TempDir bin, data;
  data.Write("new.wav", "RIFF");
  auto s = UserSettings::Defaults();
  s.newMailSound = data / "new.wav";
  {
    PathOnly path(bin.Path());
    // With no player on PATH the call reports kNoSound.
    EXPECT_EQ(PlayEventSound(s, 0), kNoSound);
  }
  WritePlayer(bin, "paplay", "exit 1\n");
  PathOnly path(bin.Path());
  // A player that exits with 1 still counts as played; the failure shows up later as exactly one
  // WA_NOTE alarm.
  ASSERT_EQ(PlayEventSound(s, 0), kSoundPlayed);
  ASSERT_TRUE(WaitFor([&] { return !dialogs.Alarms().empty(); }));
  ASSERT_EQ(dialogs.Alarms().size(), 1u);
  EXPECT_EQ(dialogs.Alarms()[0], kit::WA_NOTE);
}

}  // namespace
