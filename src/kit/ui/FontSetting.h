#pragma once
// Font names as the settings keep them: "size.family" ("10.DejaVu Sans Mono").
#include <QFont>
#include <string>

namespace kit::ui {

// The font a setting names; `fallback` for an empty or unreadable name.
QFont FontFromSetting(const std::string& name, const QFont& fallback);
// The setting's name of a font.
std::string FontSettingName(const QFont& font);

}  // namespace kit::ui
