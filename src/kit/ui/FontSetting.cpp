/*
 * Reads and writes "size.family" font names: the digits before the first dot give the point size,
 * the rest the family.
 */
#include "kit/ui/FontSetting.h"

namespace kit::ui {

QFont FontFromSetting(const std::string& name, const QFont& fallback) {
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return fallback;
  bool ok = false;
  int size = QString::fromStdString(name.substr(0, dot)).toInt(&ok);
  QString family = QString::fromStdString(name.substr(dot + 1));
  // A non-number, a size outside 1 to 200 or an empty family gives the fallback.
  if (!ok || size <= 0 || size > 200 || family.isEmpty()) return fallback;
  QFont font(family);
  font.setPointSize(size);
  return font;
}

std::string FontSettingName(const QFont& font) {
  // A font sized in pixels has no point size, so it is written as size 10.
  return std::to_string(font.pointSize() > 0 ? font.pointSize() : 10) + "." + font.family().toStdString();
}

}  // namespace kit::ui
