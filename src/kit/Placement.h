#pragma once
// Window placement arithmetic. Stored positions are those of a window's lower-left corner, measured
// from the lower-left corner of the desktop; the toolkit measures from the top left. Everything here
// is plain arithmetic so that it is tested without a display.
#include <cstdint>

namespace kit {

struct PlacementRect {
  std::int32_t x = 0, y = 0;  // lower-left corner, desktop coordinates growing upwards
  std::int32_t width = 0, height = 0;
};

// Moves the rectangle so that at least `margin` of it stays on a desktop of the given size and its top
// edge (with the title bar) never leaves the desktop.
PlacementRect KeepOnScreen(PlacementRect r, std::int32_t margin, std::int32_t desktopWidth,
                           std::int32_t desktopHeight);

// Between the stored lower-left form and the toolkit's top-left form, for a desktop of the given
// height. The conversion is its own inverse.
inline std::int32_t FlipY(std::int32_t y, std::int32_t height, std::int32_t desktopHeight) {
  return desktopHeight - (y + height);
}

}  // namespace kit
