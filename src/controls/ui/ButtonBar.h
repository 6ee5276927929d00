#pragma once
// A tool bar of 30-pixel picture buttons in a row or a column, each explained by a hint bubble when
// the user wants hints. The windows' own tool bars give it their buttons and spacing; the window
// makes each button show its command's action.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace controls::ui {

class wHintBubble;

struct BarButton {
  int picture;  // the picture's number, also the hint's
  int command;
  QString hint;
  QString iconName;  // freedesktop icon name: the theme's picture, else our drawing of that name
};

class ButtonBar : public QWidget {
 public:
  // `offset(i)` is where button i starts along the bar (for i equal to the count: the bar's
  // length). `hintDelaySeconds` 0 means 300 ms; no bubbles when `hints` is off.
  ButtonBar(QWidget* owner, const std::vector<BarButton>& buttons, bool column, const std::function<int(int)>& offset,
            bool hints, int hintDelaySeconds);
  ~ButtonBar() override;

  const std::vector<QToolButton*>& Buttons() const { return m_buttons; }
  const std::vector<QPointer<wHintBubble>>& Hints() const { return m_hints; }
  QString HintText(int button) const;
  // The command of a button; the window binds each button to its command's action.
  int Command(std::size_t button) const { return m_commands[button]; }

 private:
  std::vector<QToolButton*> m_buttons;
  std::vector<int> m_commands;
  std::vector<QPointer<wHintBubble>> m_hints;
};

}  // namespace controls::ui
