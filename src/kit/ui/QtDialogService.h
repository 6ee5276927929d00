#pragma once
// Message boxes and alarms shown by Qt. Callable from any thread: a call from a background thread is
// carried out on the window thread, and the caller waits for the answer. A window thread about to
// wait for background threads withdraws questions first, so that such a wait never deadlocks.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "kit/DialogService.h"

class QWidget;

namespace kit::ui {

class QtDialogService final : public kit::DialogService {
 public:
  QtDialogService();
  ~QtDialogService() override;

  int MessageBox(const kit::MessageBoxRequest& request) override;
  void Alarm(kit::AlarmType type) override;
  void WithdrawQuestions(bool withdrawn) override;

  // Called with the box's help panel when its Help button is pressed; the box stays open.
  void SetHelpHandler(std::function<void(int panel)> handler) { m_help = std::move(handler); }

 private:
  // A question from a background thread, answered by the window thread or by a withdrawal.
  struct Pending {
    int cautious = kit::MBID_CANCEL;
    int answer = kit::MBID_ERROR;
    bool answered = false;
  };
  // Shared with the calls queued for the window thread, which may run after this service has gone.
  struct Questions {
    std::mutex lock;
    std::condition_variable answered;
    bool withdrawn = false;
    std::set<std::shared_ptr<Pending>> pending;
    void Answer(Pending& pending, int answer);
  };
  int AskFromBackground(const kit::MessageBoxRequest& request);
  int ShowOnWindowThread(const kit::MessageBoxRequest& request);
  std::function<void(int)> m_help;
  std::shared_ptr<Questions> m_questions = std::make_shared<Questions>();
};

// The window that owns dialogs: the frame registered as "AppFrame", if any.
QWidget* AppFrame();

}  // namespace kit::ui
