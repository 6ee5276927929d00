/*
 * Decides for each progress value whether the status gauge is hidden, shown or redrawn.
 */
#include "work/ProgressGauge.h"

namespace work {

ProgressGauge::Step ProgressGauge::Update(int value) {
  Step step;
  if (value == -1) {
    step.hide = m_visible;
    m_visible = false;
    return step;
  }
  if (!m_visible) {
    m_last = 0;
    m_visible = true;
    step.show = true;
  }
  // Trace: the values 3, 7, 12, 15, 20 draw every one but 15.
  if (m_last != 0 && value / 10 <= m_last / 10) return step;
  step.value = value;
  m_last = (value / 10) * 10;
  return step;
}

}  // namespace work
