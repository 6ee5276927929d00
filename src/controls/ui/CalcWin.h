#pragma once
// The calculator window: the key pad of controls::Calculator with its display and radix buttons.
// Buttons carry their key numbers as object names; typed characters press the matching keys. A
// refused operation (division or remainder by 0) is shown in a message box. Size and position are
// kept under "CalcWin" in the program profile.
#include <QWidget>
#include <functional>
#include <map>

#include "controls/Calculator.h"
#include "kit/Profile.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace controls::ui {

class CalcWin final : public QWidget {
 public:
  static constexpr const char* kPlacementApp = "CalcWin";

  // `onClosed` runs when the window has been closed (the main window then forgets and deletes it).
  CalcWin(kit::Profile& profile, std::function<void()> onClosed);

  void Press(int key);
  QString DisplayText() const;
  QPushButton* Key(int key) const;
  QRadioButton* RadixButton(int key) const;
  const Calculator& Model() const { return m_calc; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Refresh();
  void StorePlacement();

  kit::Profile& m_profile;
  std::function<void()> m_onClosed;
  Calculator m_calc;
  QLabel* m_display = nullptr;
  std::map<int, QPushButton*> m_keys;
  std::map<int, QRadioButton*> m_radix;
  bool m_restoring = true;
};

}  // namespace controls::ui
