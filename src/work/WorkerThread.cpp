/*
 * Runs a background thread that waits ten seconds, then runs the front queue entry about every six
 * seconds if it is of kind 1. Once the resend interval in minutes has passed, it posts
 * UM_QUEUEUNSENT to the outbox. The destructor unregisters the object and raises the stop signal
 * before it destroys the thread, and every sleep notices that signal.
 */
#include "work/WorkerThread.h"

#include "kit/ObjectRegistry.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "work/StoppableSleep.h"

namespace work {

using namespace std::chrono_literals;

WorkerThread::WorkerThread(kit::WindowRef outbox, Options options) : m_outbox(std::move(outbox)), m_options(options) {
  kit::ObjectRegistry::Instance().PutObject(kWorkerThreadObject, this);
  // The thread is started last because Body uses m_stop, m_queue and m_outbox from its first
  // instruction.
  m_thread = std::make_unique<bThread>("WorkerThread", [this] { Body(); });
}

WorkerThread::~WorkerThread() {
  kit::ObjectRegistry::Instance().RemoveObject(kWorkerThreadObject, this);
  RequestStop();
  m_thread.reset();
}

void WorkerThread::RequestStop() { m_stop.Raise(); }

kit::Clock& WorkerThread::Clock() const { return m_options.clock ? *m_options.clock : kit::DefaultClock(); }

void WorkerThread::Body() {
  SleepUnlessStopped(Clock(), 10000ms, m_stop);
  while (!m_stop.Raised()) {
    // Ten turns of about six seconds make a minute.
    for (int counter = 0; !m_stop.Raised();) {
      if (!SleepUnlessStopped(Clock(), 1000ms, m_stop)) break;
      if (auto* first = m_queue.First(); first && first->kind == 1) {
        auto entry = m_queue.Pop();
        if (entry->action) entry->action();
      }
      if (!SleepUnlessStopped(Clock(), 5000ms, m_stop)) break;
      ++counter;
      // The interval is read on each turn, so a changed setting applies at once. With interval 2
      // the inner loop ends when counter reaches 20, about two minutes later. An interval of zero
      // or less never posts.
      const std::int32_t interval = shell::PublishedSettings().settings.resendInterval;
      // ">=": an interval shortened while the count was past it still triggers.
      if (interval > 0 && counter / 10 >= interval) break;
    }
    if (!m_stop.Raised()) m_outbox.Post(shell::UM_QUEUEUNSENT);
  }
}

}  // namespace work
