// Ostrail's program entry: one instance per working directory, the command line, then the main
// window and its message loop. Everything the program keeps lies below the working directory.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "dialogs/ui/HelpWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"
#include "kit/ui/QtDialogService.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/SingleInstance.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MailtoRequest.h"
#include "store/AsciiCase.h"
#include "store/StoreLayout.h"

int main(int argc, char** argv) {
  if (!shell::ClaimSingleInstance(std::cerr)) return 0;

  std::vector<std::string> args(argv + 1, argv + argc);
  shell::StartupOptions& options = shell::CurrentOptions();
  options = shell::ParseCommandLine(args);
  shell::automaticWork = options.automaticWork;
  if (options.traceLog && !kit::StartTraceLog(std::string(store::kTraceLogFile)))
    std::cerr << "Ostrail: cannot create " << store::kTraceLogFile << "\n";

  QApplication app(argc, argv);
  QApplication::setApplicationName("Ostrail");
  if (options.fontSize > 0) {
    QFont font = QApplication::font();
    font.setPointSize(options.fontSize);
    QApplication::setFont(font);
  }
  kit::ui::QtDialogService dialogService;
  dialogService.SetHelpHandler(dialogs::ui::ShowHelpPanel);

  shell::ProgramProfile programProfile(options.programProfile);
  kit::ObjectRegistry::Instance().PutObject(shell::kProgramProfileObject, &programProfile.Profile());
  int result = 0;
  {
    shell::ui::MailWin window(programProfile);
    if (options.startMinimised)
      window.showMinimized();
    else
      window.show();
    // A mail address the desktop started us with: written once the start-up questions are answered
    // (they were posted first).
    for (const std::string& arg : args)
      if (arg.size() >= 7 && store::EqualsIgnoringCase(std::string_view(arg).substr(0, 7), "mailto:"))
        QMetaObject::invokeMethod(
            &window, [&window, uri = QString::fromStdString(arg)] { shell::ui::OpenMailtoRequest(window, uri); },
            Qt::QueuedConnection);
    result = QApplication::exec();
  }
  kit::ObjectRegistry::Instance().RemoveObject(shell::kProgramProfileObject, &programProfile.Profile());
  return result;
}
