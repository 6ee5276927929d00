#pragma once
// "~Tile" and "~Cascade": open windows arranged over the desktop of the screen `reference` is on.
// Minimised and maximised windows are restored first. False, with the alarm and nothing moved, when
// the desktop has no room for the arrangement.
#include <vector>

class QWidget;

namespace kit::ui {

bool TileWindows(const std::vector<QWidget*>& windows, const QWidget* reference = nullptr);
bool CascadeWindows(const std::vector<QWidget*>& windows, const QWidget* reference = nullptr);

}  // namespace kit::ui
