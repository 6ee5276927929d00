#pragma once
// Drives modal dialogs in GUI tests: the action runs on the window thread as soon as a modal
// dialog is up (inside its exec()), with that dialog.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace testing_support {

inline void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 500) {
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget()) return act(modal);
    if (triesLeft > 0) WhenModal(std::move(act), triesLeft - 1);
  });
}

}  // namespace testing_support
