// The program's way out while its retrieval thread waits on a silent server. Started in a working
// directory whose profile checks mail at start, with the program's own arguments ("-P<port>"), it
// claims the instance lock and opens the main window as the program's entry does; once a file
// named "leave" appears it closes the main window as the user would and ends. It prints how long
// the window took to go, its threads joined.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/ui/QtDialogService.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/SingleInstance.h"
#include "shell/StartupOptions.h"
#include "shell/ui/MailWin.h"

int main(int argc, char** argv) {
  if (!shell::ClaimSingleInstance(std::cerr)) return 3;
  shell::StartupOptions& options = shell::CurrentOptions();
  options = shell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  shell::automaticWork = options.automaticWork;
  QApplication app(argc, argv);
  kit::ui::QtDialogService dialogService;
  shell::ProgramProfile programProfile(options.programProfile);
  QElapsedTimer closing;
  {
    shell::ui::MailWin window(programProfile);
    QTimer leave;
    QObject::connect(&leave, &QTimer::timeout, &window, [&] {
      if (::access("leave", F_OK) != 0) return;
      leave.stop();
      closing.start();
      window.close();
    });
    leave.start(10);
    window.show();
    QApplication::exec();
  }
  std::printf("%lld\n", static_cast<long long>(closing.elapsed()));
  return 0;
}
