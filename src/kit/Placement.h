#pragma once
// Window placement arithmetic. Stored positions are those of a window's lower-left corner, measured
// from the lower-left corner of the desktop; the toolkit measures from the top left. Everything here
// is plain arithmetic so that it is tested without a display.
#include <cstddef>
#include <cstdint>
#include <vector>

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

namespace kit {

// System measures the arrangements use (pixels).
struct WindowMetrics {
  std::int32_t borderX = 1, borderY = 1;          // thin border
  std::int32_t sizeBorderX = 4, sizeBorderY = 4;  // sizing border
  std::int32_t titleBarHeight = 24;
  std::int32_t minMaxButtonWidth = 24;
  std::int32_t byteAlignX = 8;
};

// Places for n windows cascading over the desktop (lower-left coordinates): the first at the top
// left, each next a step right and down; past the last place, runs from the bottom right towards the
// top left, every other run shifted half a step. Empty when the desktop has no room for a cascade.
std::vector<PlacementRect> CascadePlaces(PlacementRect desktop, const WindowMetrics& m, std::size_t n);

// Places for n windows tiled over the desktop: c columns (c × c ≥ n), the empty cells at the bottom
// of the first columns; windows fill the rows from the top, left to right. Neighbours overlap by one
// border.
std::vector<PlacementRect> TilePlaces(PlacementRect desktop, const WindowMetrics& m, std::size_t n);

}  // namespace kit
