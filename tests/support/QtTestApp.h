#pragma once
// The QApplication of a GUI test binary, created on first use (tests run on the offscreen platform).
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace testing_support {

inline QApplication& TestApp() {
  // GUI tests never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ostr-test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing a QApplication down among the exit-time destructors crashes inside
  // Qt's own statics. It stays reachable, so the leak checker does not count it.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Processes events until the condition holds or the time-out passes; returns the condition.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace testing_support
