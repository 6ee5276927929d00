#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "kit/Profile.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/TempDir.h"

using namespace shell;
using testing_support::TempDir;

namespace {

// The retrieval thread counts what it has taken from the server while the window thread saves the
// settings into the same profile. The counter is read back before every step: a save that rewrote
// the file from an older copy would set it back (and the next leave-on-server check would fetch
// those messages again); every save must read back whole although counts were written meanwhile.
TEST(ProfileWriters, CounterUpdatesAndSettingsSavesKeepEachOthersValues) {
  TempDir dir;
  const std::string file = dir / "ann.cfg";
  constexpr int kCounts = 200;
  std::atomic<bool> counted{false};
  std::atomic<int> fellBack{0};
  std::thread retrieval([&] {
    for (int i = 1; i <= kCounts; ++i) {
      if (ReadPopCounter(file) != i - 1) ++fellBack;
      WritePopCounter(file, i);
    }
    counted = true;
  });
  int saves = 0, lost = 0;
  while (!counted || saves < 5) {
    auto s = UserSettings::Defaults();
    SetField(s.popHost, "pop" + std::to_string(saves) + ".test");
    s.connection.smtpUser = "user" + std::to_string(saves);
    EXPECT_TRUE(SaveSettings(s, file));
    auto back = UserSettings::Defaults();
    LoadSettings(back, file);
    if (FieldText(back.popHost) != FieldText(s.popHost) || back.connection.smtpUser != s.connection.smtpUser) ++lost;
    ++saves;
  }
  retrieval.join();
  EXPECT_EQ(fellBack, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(ReadPopCounter(file), kCounts);
}

// A certificate pin, the counter and the local start date each own their keys of one profile.
TEST(ProfileWriters, PinsCountersAndStartDatesWrittenAtOnceAllStay) {
  TempDir dir;
  const std::string file = dir / "ann.cfg";
  CurrentOptions().userProfileFile = dir / "someone-else.cfg";  // the pins touch no settings in memory
  constexpr int kSteps = 150;
  std::thread counter([&] {
    for (int i = 1; i <= kSteps; ++i) WritePopCounter(file, i);
  });
  std::thread dates([&] {
    for (int i = 1; i <= kSteps; ++i) WriteSmtpDate(file, SmtpDate{std::uint8_t(i), 0, 0, 0, 0, 0, 0, 0});
  });
  for (int i = 0; i < kSteps; ++i)
    AdoptCertificatePin({file, "host" + std::to_string(i) + ".test", "fingerprint" + std::to_string(i)});
  counter.join();
  dates.join();
  EXPECT_EQ(ReadPopCounter(file), kSteps);
  EXPECT_EQ(ReadSmtpDate(file), (SmtpDate{std::uint8_t(kSteps), 0, 0, 0, 0, 0, 0, 0}));
  const kit::Profile profile(file);
  int pins = 0;
  for (const auto& app : profile.Applications())
    if (app.name == "TrustedCertificates") pins = int(app.keys.size());
  EXPECT_EQ(pins, kSteps);
}

}  // namespace
