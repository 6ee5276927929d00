#pragma once
// Message boxes and alarms shown by Qt. Callable from any thread: a call from a background thread is
// carried out on the window thread, and the caller waits for the answer. (A window thread that waits
// for such a background thread at the same time would deadlock; the program never does that.)
#include <functional>

#include "kit/DialogService.h"

class QWidget;

namespace kit::ui {

class QtDialogService final : public kit::DialogService {
 public:
  QtDialogService();
  ~QtDialogService() override;

  int MessageBox(const kit::MessageBoxRequest& request) override;
  void Alarm(kit::AlarmType type) override;

  // Called with the box's help panel when its Help button is pressed; the box stays open.
  void SetHelpHandler(std::function<void(int panel)> handler) { m_help = std::move(handler); }

 private:
  int ShowOnWindowThread(const kit::MessageBoxRequest& request);
  std::function<void(int)> m_help;
};

// The window that owns dialogs: the frame registered as "AppFrame", if any.
QWidget* AppFrame();

}  // namespace kit::ui
