#pragma once
// Pictures for tool-bar buttons: the desktop's icon theme by freedesktop name, so that the program
// looks like the rest of the desktop; where the theme has no such icon (or there is no theme), the
// program's own drawing of the same name, one set in one style.
#include <QIcon>
#include <string_view>

namespace desktop::ui {

// The theme's icon for `name`, else ours; a null icon when neither exists.
QIcon ToolIcon(std::string_view name);

// Our own drawing for `name` alone (null when we have none), whatever the theme holds.
QIcon OwnToolIcon(std::string_view name);

}  // namespace desktop::ui
