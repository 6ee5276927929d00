// One remove-mode check of the retrieval thread as a program of its own, so that a test can run it
// under a fault injector (fiu-run preloads its own write() and fsync()) and look at what is left on
// the server or in the mail path, and in the store, afterwards.
//
//   work_fetch_once pop3 PORT USER PASSWORD STORE-DIRECTORY PROFILE
//   work_fetch_once local MAIL-PATH STORE-DIRECTORY PROFILE
//
// The inbox index is STORE-DIRECTORY/ostr.ndx. Exit 0 once the check has run (failures it met are
// reported as status texts on standard output, one a line), 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/Clock.h"
#include "kit/DialogService.h"
#include "kit/Window.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "work/MailThread.h"

namespace {

// Prints every status text; the test shows them when the guarantee does not hold.
class StatusPrinter final : public kit::Window {
 public:
  ~StatusPrinter() override { StopPosts(); }

 protected:
  void Enqueue(kit::PostedMessage message) override {
    if (message.id != shell::UM_MAILSTATUS) return;
    if (auto* text = message.PayloadAs<std::string>()) std::printf("%s\n", text->c_str());
  }
};

// A check meets failed writes by design here; the terminal bell would only be noise.
class QuietDialogs final : public kit::DialogService {
 public:
  int MessageBox(const kit::MessageBoxRequest& request) override { return kit::DefaultAnswer(request); }
  void Alarm(kit::AlarmType) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool pop3Mode = mode == "pop3" && argc == 7;
  if (!pop3Mode && !(mode == "local" && argc == 5)) {
    std::fprintf(stderr, "usage: %s pop3 PORT USER PASSWORD STORE-DIRECTORY PROFILE\n"
                         "       %s local MAIL-PATH STORE-DIRECTORY PROFILE\n", argv[0], argv[0]);
    return 2;
  }
  const int port = pop3Mode ? std::atoi(argv[2]) : 0;
  if (pop3Mode && (port <= 0 || port > 65535)) return 2;
  const std::string store = argv[argc - 2];

  // A virtual clock makes the retry pauses free (message names never wait, whatever the clock).
  kit::VirtualClock clock(1'700'000'000);
  kit::SetDefaultClock(&clock);
  QuietDialogs dialogs;
  kit::SetDialogService(&dialogs);

  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.readVia = pop3Mode ? 1 : 0;
  s.removeFromServer = 1;
  shell::SetField(s.popHost, "127.0.0.1");
  if (pop3Mode) {
    shell::SetField(s.popUserName, argv[3]);
    shell::SetField(s.popPassword, argv[4]);
  } else {
    shell::SetField(s.localMailPath, argv[2]);
  }
  shell::SetField(s.userDirectory, store);
  shell::SetField(s.indexFileName, "ostr.ndx");
  shell::automaticWork = true;
  shell::CurrentOptions().userProfileFile = argv[argc - 1];
  shell::PublishSettings();

  net::Pop3Options pop3;
  pop3.configuredPort = static_cast<std::uint16_t>(port);
  pop3.fallbackPorts.clear();
  pop3.timeout = std::chrono::seconds(20);

  StatusPrinter main;
  work::MailThread::Options options;
  options.clock = &clock;
  options.pop3 = pop3;
  options.startThread = false;
  work::MailThread thread(store + "/ostr.ndx", {main.Ref(), {}, {}}, options);
  thread.SetCountdown(-1);
  thread.Polling();
  std::fflush(stdout);
  kit::SetDialogService(nullptr);
  kit::SetDefaultClock(nullptr);
  return 0;
}
