#pragma once
// The editor's tool bar: thirteen buttons for the file, print, clipboard and find commands, in a row
// along the top or bottom or a column down the left or right.
#include "controls/ui/ButtonBar.h"

namespace editor::ui {

class EditorToolBar final : public controls::ui::ButtonBar {
 public:
  // `location` as the settings keep it (2 top, 3 left, 4 right, 5 bottom).
  EditorToolBar(QWidget* owner, int location, bool hints, int hintDelaySeconds);

  int Location() const { return m_location; }
  bool Column() const;

 private:
  int m_location;
};

}  // namespace editor::ui
