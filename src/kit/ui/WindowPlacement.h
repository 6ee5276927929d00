#pragma once
// Keeping a window's size and position in a profile under the window's own application name: "SIZE"
// (width, height) and "POS" (x, y of the lower-left corner, from the desktop's lower-left corner),
// each two signed 32-bit numbers in pixels.
#include <QPoint>
#include <QSize>
#include <optional>
#include <string>

#include "kit/Profile.h"

class QWidget;

namespace kit::ui {

// One dialog unit in pixels for the widget's font (a quarter of the average character width, an
// eighth of the character height).
double DialogUnitX(const QWidget* widget);
double DialogUnitY(const QWidget* widget);

// Applies the stored (or default) size and position, kept on screen. A stored width of 0 or x of 0
// counts as not stored. Returns false, changing nothing, when either is missing with no default.
// The default position is a lower-left corner like the stored one.
bool RestoreWindowPlacement(const kit::Profile& profile, QWidget* window, const std::string& app,
                            std::optional<QSize> defaultSize = std::nullopt,
                            std::optional<QPoint> defaultLowerLeft = std::nullopt);
// Moves the window to its stored position (kept on screen), else centres it on its owner.
bool RestorePosition(const kit::Profile& profile, QWidget* window, const std::string& app);
// The number of bytes stored under "SIZE", 0 when none.
std::size_t HasStoredSize(const kit::Profile& profile, const std::string& app);
bool SaveWindowPlacement(kit::Profile& profile, const QWidget* window, const std::string& app);
bool SavePosition(kit::Profile& profile, const QWidget* window, const std::string& app);

}  // namespace kit::ui
