#pragma once
// Drives modal dialogs in GUI tests: the action runs on the window thread as soon as a modal
// dialog is up (inside its exec()), with that dialog.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace testing_support {

inline void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 500) {
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget()) return act(modal);
    if (triesLeft > 0) WhenModal(std::move(act), triesLeft - 1);
  });
}

// Runs `act` on the modal dialog titled `title` once it is up: for a dialog opened from inside another.
inline void WhenModalTitled(const QString& title, std::function<void(QDialog*)> act, int triesLeft = 500) {
  QTimer::singleShot(5, [title, act = std::move(act), triesLeft]() mutable {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (modal && modal->windowTitle() == title) return act(modal);
    if (triesLeft > 0) WhenModalTitled(title, std::move(act), triesLeft - 1);
  });
}

}  // namespace testing_support
