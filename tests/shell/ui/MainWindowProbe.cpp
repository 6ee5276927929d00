// The main window on whatever window system the environment names, for the tests that need a real
// one: it opens the window in the working directory it is started in, tells on its output where
// each tool-bar button's picture came from ("<icon name> theme|own|none"), and saves the window as
// the X server shows it to the file named by its argument.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "desktop/ui/ToolIcons.h"
#include "shell/Commands.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/ui/MailWin.h"

namespace {

void ProcessEventsFor(int milliseconds, const std::function<bool()>& done = {}) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds && !(done && done())) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QImage Rendered(const QIcon& icon) {
  return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

const char* Source(const QIcon& icon, std::string_view name) {
  if (icon.isNull()) return "none";
  const QIcon own = desktop::ui::OwnToolIcon(name);
  return !own.isNull() && Rendered(own) == Rendered(icon) ? "own" : "theme";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication app(argc, argv);
  shell::CurrentSettings() = shell::UserSettings::Defaults();
  shell::ProgramProfile profile("OSTRC.INI");
  shell::ui::MailWin window(profile);
  // The window comes up centred at its small default size; grown in place it would reach past the
  // screen's edge, and the server has no picture of what lies beyond it.
  window.setGeometry(0, 0, 800, 500);
  window.show();
  ProcessEventsFor(20000, [&] { return window.InitialRunDone() && window.windowHandle()->isExposed(); });
  if (!window.InitialRunDone() || !window.windowHandle()->isExposed()) {
    std::fprintf(stderr, "the main window was not shown\n");
    return 1;
  }
  ProcessEventsFor(300);  // the first paint reaches the server after the exposure
  if (!window.screen()->geometry().contains(window.geometry())) {
    std::fprintf(stderr, "the main window lies partly off the screen\n");
    return 1;
  }

  auto* bar = window.findChild<QToolBar*>("MainToolBar");
  if (!bar || bar->actions().size() != qsizetype(shell::kMainToolbar.size())) {
    std::fprintf(stderr, "the main tool bar is missing or incomplete\n");
    return 1;
  }
  for (std::size_t i = 0; i < shell::kMainToolbar.size(); ++i) {
    const std::string_view name = shell::kMainToolbar[i].iconName;
    std::printf("%.*s %s\n", int(name.size()), name.data(), Source(bar->actions()[qsizetype(i)]->icon(), name));
  }
  const QPixmap shot = window.screen()->grabWindow(window.winId());
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot save the picture\n");
    return 1;
  }
  return 0;
}
