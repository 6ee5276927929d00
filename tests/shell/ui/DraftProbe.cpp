// A program that is killed while it writes a message: it opens a new message window in the working
// directory it is started in, types the text given as its argument, lets the window save its draft
// as the auto-save timer would, and then dies by SIGKILL, leaving the draft behind as a crash does.
#include <QApplication>
#include <csignal>
#include <cstdlib>

#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "editor/ui/MleWindow.h"
#include "shell/Session.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  shell::CurrentSettings() = shell::UserSettings::Defaults();
  auto* window = new compose::ui::MessageWin(nullptr, std::nullopt, 1, "InBox");
  window->StartNewMessage(nullptr);
  window->Form()->ReplyPane()->insertPlainText(QString::fromUtf8(argv[1]));
  window->Form()->AutoSave();
  std::raise(SIGKILL);
  return 1;
}
