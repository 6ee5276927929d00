/*
 * Window arrangement arithmetic on rectangles in lower-left desktop coordinates: pulling one
 * window back onto the desktop, cascading n windows diagonally, and tiling n windows in a
 * near-square grid. The functions keep no state and share only the rectangle and metrics types.
 */
#include "kit/Placement.h"

namespace kit {

PlacementRect KeepOnScreen(PlacementRect r, std::int32_t m, std::int32_t desktopWidth, std::int32_t desktopHeight) {
  // Example: a width of 200 at x −300 with margin 10 ends at −100, so x becomes −190 and 10 pixels
  // stay visible.
  if (r.x + r.width < m) r.x = m - r.width;
  if (r.y + r.height < m) r.y = m - r.height;
  if (r.x + m > desktopWidth) r.x = desktopWidth - m;
  if (r.y + r.height > desktopHeight) r.y = desktopHeight - r.height;
  return r;
}

}  // namespace kit

namespace kit {

std::vector<PlacementRect> CascadePlaces(PlacementRect d, const WindowMetrics& m, std::size_t n) {
  std::vector<PlacementRect> places;
  PlacementRect r{d.x - m.borderX, d.y - m.borderY, d.width + 2 * m.borderX, d.height + 2 * m.borderY};
  const std::int32_t W = r.width, H = r.height;
  const std::int32_t right = m.minMaxButtonWidth / 2 + m.sizeBorderX + 2;
  const std::int32_t down = m.sizeBorderY + m.titleBarHeight - m.borderY;
  if (right <= 0 || down <= 0) return places;
  // With the default metrics and a 768-pixel-high desktop, H is 770, right 18 and down 27, so
  // steps = (770 − 513) / 27 = 9 and P = 10.
  const std::int32_t steps = (H - H * 2 / 3) / down;
  // Half a step less width lets the last shifted place, at steps·right + right/2, end exactly at
  // the right edge of r.
  const std::int32_t width = W - right / 2 - steps * right;
  const std::int32_t height = H - steps * down;
  if (steps < 1 || width < 1 || height < 1) return places;
  const std::int32_t top = r.y + H;
  const std::size_t P = std::size_t(steps) + 1;
  auto place = [&](std::size_t k, bool shifted) {
    PlacementRect p{r.x + std::int32_t(k) * right, top - height - std::int32_t(k) * down, width, height};
    if (shifted) p.x += right / 2, p.y += down / 2;
    return p;
  };
  if (n <= P) {
    for (std::size_t i = 0; i < n; ++i) places.push_back(place(i, false));
    return places;
  }
  bool shifted = false;
  while (places.size() < n) {
    // Shifted runs stop at k = 1, so their half step up never lifts a window above the desktop's
    // top.
    std::size_t run = shifted ? P - 1 : P;
    for (std::size_t j = 0; j < run && places.size() < n; ++j) places.push_back(place(P - 1 - j, shifted));
    shifted = !shifted;
  }
  return places;
}

std::vector<PlacementRect> TilePlaces(PlacementRect desk, const WindowMetrics& m, std::size_t n) {
  std::vector<PlacementRect> places;
  if (n == 0) return places;
  const std::int32_t d = m.byteAlignX - m.sizeBorderX;
  const std::int32_t dy = m.borderX > 0 ? d * (m.borderY / m.borderX) : d;
  PlacementRect r{desk.x + d, desk.y + dy, desk.width - 2 * d, desk.height - 2 * dy};
  const std::int32_t W = r.width, H = r.height, bx = m.borderX, by = m.borderY;
  std::size_t c = 1;
  // 254² is 64516, so larger n gets 255 columns; beyond 255² the count stays there, and at most
  // 65025 places come back.
  if (n > 64516)
    c = 255;
  else
    while (c * c < n) ++c;
  const std::size_t e = c * c >= n ? c * c - n : 0;
  std::size_t rows, empty;
  // Example: n = 5 gives c 3 and e 4, so 2 rows and 1 short column: column 0 holds one full-height
  // cell, and columns 1 and 2 hold two each.
  if (e < c) {
    rows = c, empty = e;
  } else {
    rows = c - 1, empty = e - c;
  }
  // Column edges.
  std::vector<std::int32_t> colX(c), colW(c);
  std::int32_t x = r.x - bx;
  for (std::size_t j = 0; j < c; ++j) {
    colX[j] = x;
    colW[j] = r.x + W * std::int32_t(j + 1) / std::int32_t(c) - x + bx;
    x = x + colW[j] - bx;
  }
  // A column's row k (0 = top) among q rows.
  auto cell = [&](std::size_t col, std::size_t q, std::size_t rowFromTop) {
    std::size_t kFromBottom = q - rowFromTop;  // 1 … q
    std::int32_t y = r.y - by;
    std::int32_t h = 0;
    for (std::size_t k = 1; k <= kFromBottom; ++k) {
      if (k > 1) y = y + h - by;
      h = r.y + H * std::int32_t(k) / std::int32_t(q) - y + by;
    }
    return PlacementRect{colX[col], y, colW[col], h};
  };
  auto rowsIn = [&](std::size_t col) { return col < empty ? rows - 1 : rows; };
  for (std::size_t row = 0; row + 1 < rows && places.size() < n; ++row)
    for (std::size_t col = 0; col < c && places.size() < n; ++col) places.push_back(cell(col, rowsIn(col), row));
  for (std::size_t col = empty; col < c && places.size() < n; ++col) places.push_back(cell(col, rows, rows - 1));
  return places;
}

}  // namespace kit
