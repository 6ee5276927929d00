#pragma once
// The sixteen colours of the colour dialog, as the platform's colour indexes, and their RGB values.
#include <array>
#include <cstdint>

namespace dialogs {

struct Rgb {
  std::uint8_t r, g, b;
};

// Cell order: two rows of eight. Cells 8 and 9 are both pale grey; there is no dark grey.
inline constexpr std::array<std::int32_t, 16> kColorCells{-1, 9, 12, 13, 10, 11, 14, 15, 15, 1, 4, 5, 2, 3, 6, -2};

// The first cell that holds the colour, or −1 when the table has none (pale grey always gives cell 7).
int CellOfColor(std::int32_t colorIndex);

// The RGB value of a colour index (black for one the table does not know).
Rgb ColorValue(std::int32_t colorIndex);

// The colour index of the table nearest to an RGB value: what the settings can keep of a colour
// dropped on a pane.
std::int32_t NearestColor(Rgb value);

}  // namespace dialogs
