#include "work/WorkerThread.h"

#include "kit/ObjectRegistry.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"

namespace work {

using namespace std::chrono_literals;

WorkerThread::WorkerThread(kit::WindowRef outbox, Options options) : m_outbox(std::move(outbox)), m_options(options) {
  kit::ObjectRegistry::Instance().PutObject(kWorkerThreadObject, this);
  m_thread = std::make_unique<bThread>("WorkerThread", [this] { Body(); });
}

WorkerThread::~WorkerThread() {
  kit::ObjectRegistry::Instance().RemoveObject(kWorkerThreadObject, this);
  m_stop = true;
  m_thread.reset();
}

kit::Clock& WorkerThread::Clock() const { return m_options.clock ? *m_options.clock : kit::DefaultClock(); }

void WorkerThread::Body() {
  Clock().Sleep(10000ms);
  while (!m_stop) {
    // Ten turns of about six seconds make a minute.
    for (int counter = 0; !m_stop;) {
      Clock().Sleep(1000ms);
      if (auto* first = m_queue.First(); first && first->kind == 1) {
        auto entry = m_queue.Pop();
        if (entry->action) entry->action();
      }
      Clock().Sleep(5000ms);
      ++counter;
      const std::int32_t interval = shell::CurrentSettings().resendInterval;
      // ">=": an interval shortened while the count was past it still triggers.
      if (interval > 0 && counter / 10 >= interval) break;
    }
    if (!m_stop) m_outbox.Post(shell::UM_QUEUEUNSENT);
  }
}

}  // namespace work
