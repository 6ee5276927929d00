/*
 * Runs the external program on its own thread, started in the constructor, then posts UM_RUNDONE
 * to the notify window.
 */
#include "work/RunThread.h"

#include <thread>

#include "shell/WindowMessages.h"

namespace work {

namespace {

// Shared by all runs, so each RunThread gets a distinct id, starting at 1.
std::atomic<int> s_nextId{1};

}  // namespace

RunThread::RunThread(kit::WindowRef notify, std::string program, std::string arguments, RunMode mode)
    : m_notify(std::move(notify)), m_program(std::move(program)), m_arguments(std::move(arguments)), m_mode(mode),
      m_id(s_nextId++) {
  m_thread = std::make_unique<bThread>("RunThread", [this] {
    const int result = RunExternalProgram(m_program, m_arguments, m_mode);
    m_notify.Post(shell::UM_RUNDONE, m_id, result);
  });
}

RunThread::~RunThread() { m_thread.reset(); }

}  // namespace work
