/*
 * Maps the colour dialog's sixteen cells to colour indexes and RGB values. CellOfColor and
 * NearestColor both walk kColorCells in cell order, and ColorValue supplies the RGB used to
 * compare them.
 */
#include "dialogs/ColorTable.h"

namespace dialogs {

int CellOfColor(std::int32_t colorIndex) {
  // The first match wins, so a colour held by two cells always gives the earlier cell.
  for (std::size_t i = 0; i < kColorCells.size(); ++i)
    if (kColorCells[i] == colorIndex) return int(i);
  return -1;
}

Rgb ColorValue(std::int32_t colorIndex) {
  switch (colorIndex) {
    case -2: return {255, 255, 255};  // white
    case 1: return {0, 0, 255};       // blue
    case 2: return {255, 0, 0};       // red
    case 3: return {255, 0, 255};     // pink
    case 4: return {0, 255, 0};       // green
    case 5: return {0, 255, 255};     // cyan
    case 6: return {255, 255, 0};     // yellow
    case 8: return {128, 128, 128};   // dark grey
    case 9: return {0, 0, 128};       // dark blue
    case 10: return {128, 0, 0};      // dark red
    case 11: return {128, 0, 128};    // dark pink
    case 12: return {0, 128, 0};      // dark green
    case 13: return {0, 128, 128};    // dark cyan
    case 14: return {128, 128, 0};    // brown
    case 15: return {204, 204, 204};  // pale grey
    // Index -1, which cell 0 holds, falls through to black here, as does any index not listed.
    default: return {0, 0, 0};        // black
  }
}

std::int32_t NearestColor(Rgb value) {
  std::int32_t best = kColorCells.front();
  // Larger than any squared distance, at most 3 × 255² = 195075, so the first cell always sets a
  // best value.
  int bestDistance = 1 << 30;
  for (std::int32_t index : kColorCells) {
    Rgb v = ColorValue(index);
    // Squared RGB distance. For (200, 200, 200) pale grey (204, 204, 204) gives 48 and white gives
    // 9075, so 15 is chosen.
    int d = (value.r - v.r) * (value.r - v.r) + (value.g - v.g) * (value.g - v.g) + (value.b - v.b) * (value.b - v.b);
    // Strictly less: on a tie the earlier cell is kept, so the second pale grey cell never wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return best;
}

}  // namespace dialogs
