#pragma once
// The rule by which a status-bar gauge follows a progress value: −1 hides it; a hidden gauge is shown
// again from 0; below 10 every value is drawn, from 10 on only each new multiple of ten, so a fast
// transfer does not redraw the bar for every block.
#include <optional>

namespace work {

class ProgressGauge {
 public:
  struct Step {
    bool hide = false;
    bool show = false;
    std::optional<int> value;  // the value to draw, when the gauge is redrawn
  };

  Step Update(int value);
  bool Visible() const { return m_visible; }
  int LastValue() const { return m_last; }

 private:
  bool m_visible = false;
  int m_last = 0;
};

}  // namespace work
