// Leaving the program while a check waits on a silent server: the program ends at once instead of
// waiting out the two-minute POP3 time-out, and a new start finds the instance lock free.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/ProgramRun.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using S = testing_support::ScriptedServer;
using testing_support::ProgramOutcome;
using testing_support::ProgramRun;
using testing_support::ScriptedServer;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WorkingDirectory;

TEST(ExitWhileChecking, TheProgramEndsAtOnceAndTheNextStartIsFree) {
  TempDir dir;
  auto settings = shell::UserSettings::Defaults();
  settings.readVia = 1;
  shell::SetField(settings.popHost, "127.0.0.1");
  shell::SetField(settings.popUserName, "ann");
  shell::SetField(settings.popPassword, "pw");
  shell::SetField(settings.userDirectory, dir / "mail");
  settings.autoCheck = 1;  // the check starts with the program
  settings.confirmExit = 0;
  ASSERT_TRUE(shell::SaveSettings(settings, dir / "mail.cfg"));
  // Greets, then says nothing more.
  ScriptedServer server({S::Send("+OK ready\r\n"), S::Expect("USER ann"), S::Hold()});

  WorkingDirectory cwd(dir.Path());
  std::atomic<bool> ended{false};
  ProgramOutcome outcome;
  std::thread program([&] {
    outcome = ProgramRun(EXIT_PROBE)
                  .Args({"-P" + std::to_string(server.Port())})
                  .Env("QT_QPA_PLATFORM", "offscreen")
                  .Env("HOME", dir.Path())
                  .Env("ASAN_OPTIONS", "detect_leaks=0")
                  .TimeLimit(150s)  // past the POP3 time-out: a program that waits it out is seen doing so
                  .Run();
    ended = true;
  });
  const bool stuck = server.WaitUntilHeld(60s);
  dir.Write("leave", "");
  // A hang guard: the exit itself is timed inside the program, without its start-up and tear-down.
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }, 30s)) << "still running long after it was closed";
  server.Resume();
  program.join();
  ASSERT_TRUE(stuck) << "the check never reached the server: " << outcome.errorText;
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_LT(std::stol(outcome.outputText), 2000) << "ms from closing the window to its threads joined";

  const int lock = ::open((dir / ".OSTR.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << "a new start would find the program still running";
  ::close(lock);
}

}  // namespace
