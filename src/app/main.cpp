// Ostrail's program entry: one instance per working directory, the command line, then the main
// window and its message loop. Everything the program keeps lies below the working directory; an
// installed program first moves into the user's data directory.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/Handoff.h"
#include "desktop/InstallLayout.h"
#include "desktop/Keyring.h"
#include "desktop/ui/InstanceServer.h"
#include "dialogs/ui/HelpWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/OpenedCopies.h"
#include "kit/Trace.h"
#include "kit/ui/QtDialogService.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/SingleInstance.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MailtoRequest.h"
#include "store/StoreLayout.h"

namespace {

// Copies of attachments handed to the desktop's opener outlive the opener, so they cannot go when
// it returns; the ones nobody has touched for a day go at start and at exit instead.
void RemoveStaleOpenedCopies() {
  std::string error;
  if (kit::OpenedCopies(kit::OpenedCopies::DefaultParent())
          .RemoveStale(std::chrono::system_clock::now(), kit::kOpenedCopyLifetime, error) < 0)
    std::cerr << "Ostrail: " << error << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (std::string error; !desktop::EnterUserDataDirectory(error)) {
    std::cerr << "Ostrail: " << error << "\n";
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string mailto = desktop::MailtoArgument(args);
  if (shell::IsAlreadyRunning("OSTR")) {
    const std::string socket(desktop::kHandoffSocket);
    if (desktop::HandToRunningInstance(socket, mailto) == desktop::HandoffResult::Delivered) return 0;
    std::cerr << "Ostrail is already running.\n";
    return 0;
  }

  RemoveStaleOpenedCopies();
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
  // Passwords go to the desktop's keyring where there is one; without, the profile keeps them.
  desktop::SecretServiceKeyring keyring;
  desktop::SetCurrentKeyring(&keyring);
  kit::ui::QtDialogService dialogService;
  dialogService.SetHelpHandler(dialogs::ui::ShowHelpPanel);

  shell::ProgramProfile programProfile(options.programProfile);
  kit::ObjectRegistry::Instance().PutObject(shell::kProgramProfileObject, &programProfile.Profile());
  int result = 0;
  {
    shell::ui::MailWin window(programProfile);
    desktop::ui::InstanceServer instance;
    if (!instance.Listen(QString::fromUtf8(desktop::kHandoffSocket.data(), qsizetype(desktop::kHandoffSocket.size()))))
      std::cerr << "Ostrail: later starts cannot reach this one: " << instance.ErrorText().toStdString() << "\n";
    QObject::connect(&instance, &desktop::ui::InstanceServer::raiseRequested, &window,
                     [&window] { desktop::ui::RaiseWindow(&window); });
    // A mail address the desktop started us with, or one a later start hands over: written once the
    // start-up questions are answered (they were posted first, and this connection queues).
    QObject::connect(&instance, &desktop::ui::InstanceServer::mailtoRequested, &window,
                     [&window](const QString& uri) { shell::ui::OpenMailtoRequest(window, uri); },
                     Qt::QueuedConnection);
    instance.Offer(QString::fromStdString(mailto));
    if (options.startMinimised)
      window.showMinimized();
    else
      window.show();
    result = QApplication::exec();
  }
  kit::ObjectRegistry::Instance().RemoveObject(shell::kProgramProfileObject, &programProfile.Profile());
  desktop::SetCurrentKeyring(nullptr);
  RemoveStaleOpenedCopies();
  return result;
}
