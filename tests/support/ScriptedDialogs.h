#pragma once
// A dialog service for tests: answers message boxes from a script and records every box and alarm.
// It installs itself for its lifetime. A box with no scripted answer gets the box's first button.
#include <deque>
#include <mutex>
#include <vector>

#include "kit/DialogService.h"

namespace testing_support {

class ScriptedDialogs final : public kit::DialogService {
 public:
  ScriptedDialogs() { kit::SetDialogService(this); }
  ~ScriptedDialogs() override { kit::SetDialogService(nullptr); }

  void Answer(int button) {
    std::lock_guard lock(m_lock);
    m_answers.push_back(button);
  }

  int MessageBox(const kit::MessageBoxRequest& request) override {
    std::lock_guard lock(m_lock);
    m_boxes.push_back(request);
    if (m_answers.empty()) return kit::DefaultAnswer(request);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }

  void Alarm(kit::AlarmType type) override {
    std::lock_guard lock(m_lock);
    m_alarms.push_back(type);
  }

  std::vector<kit::MessageBoxRequest> Boxes() const {
    std::lock_guard lock(m_lock);
    return m_boxes;
  }
  std::vector<kit::AlarmType> Alarms() const {
    std::lock_guard lock(m_lock);
    return m_alarms;
  }

 private:
  mutable std::mutex m_lock;
  std::deque<int> m_answers;
  std::vector<kit::MessageBoxRequest> m_boxes;
  std::vector<kit::AlarmType> m_alarms;
};

}  // namespace testing_support
