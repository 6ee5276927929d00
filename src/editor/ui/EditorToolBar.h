#pragma once
// The editor's tool bar: thirteen 30-pixel buttons for the file, print, clipboard and find commands,
// in a row along the top or bottom or a column down the left or right, each explained by a hint
// bubble when the user wants hints on message windows.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace controls::ui {
class wHintBubble;
}

namespace editor::ui {

class EditorToolBar final : public QWidget {
 public:
  // `location` as the settings keep it (2 top, 3 left, 4 right, 5 bottom); `hintDelaySeconds` 0
  // means 300 ms; no bubbles when `hints` is off.
  EditorToolBar(QWidget* owner, int location, bool hints, int hintDelaySeconds);
  ~EditorToolBar() override;

  int Location() const { return m_location; }
  bool Column() const;
  const std::vector<QToolButton*>& Buttons() const { return m_buttons; }
  QString HintText(int button) const;

  std::function<void(int command)> onCommand;

 private:
  int m_location;
  std::vector<QToolButton*> m_buttons;
  std::vector<QPointer<controls::ui::wHintBubble>> m_hints;
};

}  // namespace editor::ui
