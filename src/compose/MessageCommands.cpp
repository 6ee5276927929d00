/*
 * Places tool bar buttons: in a column, button 5 sits at 2+140+20=162 pixels.
 */
#include "compose/MessageCommands.h"

namespace compose {

int ToolbarButtonOffset(int i, bool column) {
  if (!column) return 2 + i * (kToolbarButtonSize + 2);
  int offset = 2 + i * kToolbarColumnStep;
  for (int after : {3, 5, 10, 14, 18})
    if (i >= after) offset += kToolbarGroupGap;
  return offset;
}

}  // namespace compose
