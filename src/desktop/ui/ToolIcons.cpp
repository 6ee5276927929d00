#include "desktop/ui/ToolIcons.h"

#include <QFile>

// The drawings live in a static library: nothing would pull their registration in unless it is
// called by name.
static void RegisterToolIcons() { Q_INIT_RESOURCE(ToolIcons); }

namespace desktop::ui {

QIcon OwnToolIcon(std::string_view name) {
  static const bool registered = (RegisterToolIcons(), true);
  (void)registered;
  const QString path = QStringLiteral(":/ostrail/icons/") +
                       QString::fromLatin1(name.data(), qsizetype(name.size())) + QStringLiteral(".svg");
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon ToolIcon(std::string_view name) {
  const QString themeName = QString::fromLatin1(name.data(), qsizetype(name.size()));
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return OwnToolIcon(name);
}

}  // namespace desktop::ui
