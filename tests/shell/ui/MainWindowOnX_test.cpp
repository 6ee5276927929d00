// The main window on a real X server, where the platform (not the test) decides which icon theme
// the program sees: once as on a desktop with a theme installed, once with no theme reachable at
// all. Both runs leave their pictures in the build tree (main-window-xvfb-icon-theme.png,
// main-window-xvfb.png) as the X server shows them.
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <map>
#include <sstream>

#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/ProgramRun.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

using testing_support::ProgramRun;
using testing_support::TempDir;
using testing_support::WorkingDirectory;
using testing_support::XServer;

// "<icon name> <source>" lines as the probe prints them, by icon name.
std::map<std::string, std::string> Sources(const std::string& output) {
  std::map<std::string, std::string> sources;
  std::istringstream lines(output);
  std::string name, source;
  while (lines >> name >> source) sources[name] = source;
  return sources;
}

bool HasSeveralColours(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4)
      if (image.pixel(x, y) != first) return true;
  return false;
}

TEST(MainWindowOnX, ToolBarPicturesComeFromTheDesktopsThemeOrElseFromOurOwnDrawings) {
  XServer x;
  if (!x.Running()) SKIP_OR_FAIL("the X server for the window test did not start: " + x.Problem());
  TempDir dir, home, noData;
  auto settings = shell::UserSettings::Defaults();
  shell::SetField(settings.popHost, "127.0.0.1");
  shell::SetField(settings.popPassword, "pw");
  settings.autoCheck = 0;  // the window's retrieval thread reaches for no server
  ASSERT_TRUE(shell::SaveSettings(settings, dir / "mail.cfg"));
  WorkingDirectory cwd(dir.Path());
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  const std::string pictures = bin ? bin : SCREENSHOT_DIR;

  auto run = [&](bool desktopTheme, const std::string& picture) {
    ProgramRun probe(MAIN_WINDOW_PROBE);
    probe.Args({pictures + "/" + picture})
        .Env("QT_QPA_PLATFORM", "xcb")
        .Env("DISPLAY", x.Display())
        .Env("QT_QPA_PLATFORMTHEME", std::nullopt)
        .Env("DBUS_SESSION_BUS_ADDRESS", std::nullopt)
        .Env("HOME", home.Path())
        .Env("XDG_DATA_HOME", home / "data")
        .Env("XDG_CONFIG_HOME", home / "config")
        .Env("ASAN_OPTIONS", "detect_leaks=0");
    if (desktopTheme)  // a desktop that names its theme, and the system's data folders
      probe.Env("XDG_CURRENT_DESKTOP", "GNOME").Env("XDG_DATA_DIRS", "/usr/share");
    else  // no desktop, and no folder that holds any icon theme
      probe.Env("XDG_CURRENT_DESKTOP", std::nullopt).Env("XDG_DATA_DIRS", noData.Path());
    return probe.Run();
  };

  const auto themed = run(true, "main-window-xvfb-icon-theme.png");
  ASSERT_EQ(themed.exitCode, 0) << themed.errorText;
  const auto bare = run(false, "main-window-xvfb.png");
  ASSERT_EQ(bare.exitCode, 0) << bare.errorText;

  const auto withTheme = Sources(themed.outputText), withoutTheme = Sources(bare.outputText);
  ASSERT_FALSE(withoutTheme.empty()) << bare.outputText;
  ASSERT_EQ(withTheme.size(), withoutTheme.size()) << themed.outputText;
  int fromTheme = 0;
  for (const auto& [name, source] : withTheme) {
    EXPECT_NE(source, "none") << name << " has no picture with a theme";
    fromTheme += source == "theme";
  }
  for (const auto& [name, source] : withoutTheme) EXPECT_EQ(source, "own") << name << " without a theme";
  if (fromTheme == 0) SKIP_OR_FAIL("no icon theme is installed in /usr/share/icons: the themed run showed only our drawings");

  const QImage a(QString::fromStdString(pictures + "/main-window-xvfb-icon-theme.png"));
  const QImage b(QString::fromStdString(pictures + "/main-window-xvfb.png"));
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(a.size(), QSize(800, 500));
  EXPECT_TRUE(HasSeveralColours(a));
  EXPECT_TRUE(HasSeveralColours(b));
  EXPECT_NE(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
