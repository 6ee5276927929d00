#include "desktop/ui/ToolIcons.h"

#include <QImage>
#include <QStringList>
#include <QPixmap>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "compose/MessageCommands.h"
#include "editor/EditorCommands.h"
#include "shell/Commands.h"
#include "support/QtTestApp.h"
#include "support/SkipOrFail.h"

namespace desktop::ui {
namespace {

// Opaque pixels of an icon drawn at the tool bars' size: a missing or unreadable drawing has none.
int DrawnPixels(const QIcon& icon) {
  const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

std::set<std::string> ToolBarIconNames() {
  std::set<std::string> names;
  for (const auto& b : shell::kMainToolbar) names.emplace(b.iconName);
  for (const auto& b : compose::kMessageToolbar) names.emplace(b.iconName);
  for (const auto& b : editor::kEditorToolbar) names.emplace(b.iconName);
  return names;
}

// A theme that does not exist stands for a desktop without one: every button must still get a
// picture, and it must be ours.
TEST(ToolIcons, EveryToolBarButtonHasADrawingOfItsOwn) {
  testing_support::TestApp();
  const QString previous = QIcon::themeName();
  QIcon::setThemeName("no-such-theme");
  for (const std::string& name : ToolBarIconNames()) {
    EXPECT_GT(DrawnPixels(OwnToolIcon(name)), 20) << name;
    const QIcon chosen = ToolIcon(name);
    EXPECT_TRUE(chosen.name().isEmpty()) << name << " came from a theme";
    EXPECT_GT(DrawnPixels(chosen), 20) << name;
  }
  EXPECT_TRUE(OwnToolIcon("no-such-icon").isNull());
  EXPECT_TRUE(ToolIcon("no-such-icon").isNull());
  QIcon::setThemeName(previous);
}

TEST(ToolIcons, TheDesktopThemeComesFirstAndOursFillItsGaps) {
  testing_support::TestApp();
  const QString previous = QIcon::themeName();
  const QStringList previousPaths = QIcon::themeSearchPaths();
  // The offscreen platform knows no desktop's icon folders; a desktop session names them itself.
  QIcon::setThemeSearchPaths({"/usr/share/icons"});
  QIcon::setThemeName("Adwaita");
  if (!QIcon::hasThemeIcon("document-open")) {
    QIcon::setThemeSearchPaths(previousPaths);
    QIcon::setThemeName(previous);
    SKIP_OR_FAIL("the Adwaita icon theme is not installed");
  }
  int fromTheme = 0;
  for (const std::string& name : ToolBarIconNames()) {
    const QIcon chosen = ToolIcon(name);
    if (QIcon::hasThemeIcon(QString::fromStdString(name))) {
      EXPECT_EQ(chosen.name().toStdString(), name);
      ++fromTheme;
    } else {
      EXPECT_TRUE(chosen.name().isEmpty()) << name;
    }
    EXPECT_GT(DrawnPixels(chosen), 20) << name;
  }
  EXPECT_GT(fromTheme, 0);
  QIcon::setThemeSearchPaths(previousPaths);
  QIcon::setThemeName(previous);
}

}  // namespace
}  // namespace desktop::ui
