#pragma once
// Runs one external program (the user's external editor) on a thread of its own, tells the window
// that started it when the program has ended, and ends.
#include <atomic>
#include <memory>
#include <string>

#include "kit/Thread.h"
#include "kit/Window.h"
#include "work/ProgramRunner.h"

namespace work {

class RunThread {
 public:
  // UM_RUNDONE carries the run's id (mp1) and the runner's result (mp2).
  RunThread(kit::WindowRef notify, std::string program, std::string arguments, RunMode mode);
  ~RunThread();
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  int Id() const { return m_id; }
  // Waits for the thread to end (the program, when it is waited for).
  void Join() { m_thread->Join(); }

 private:
  kit::WindowRef m_notify;
  std::string m_program;
  std::string m_arguments;
  RunMode m_mode;
  int m_id;
  std::unique_ptr<bThread> m_thread;
};

}  // namespace work
