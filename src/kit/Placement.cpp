#include "kit/Placement.h"

namespace kit {

PlacementRect KeepOnScreen(PlacementRect r, std::int32_t m, std::int32_t desktopWidth, std::int32_t desktopHeight) {
  if (r.x + r.width < m) r.x = m - r.width;
  if (r.y + r.height < m) r.y = m - r.height;
  if (r.x + m > desktopWidth) r.x = desktopWidth - m;
  if (r.y + r.height > desktopHeight) r.y = desktopHeight - r.height;
  return r;
}

}  // namespace kit
