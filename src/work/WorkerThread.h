#pragma once
// The worker thread: asks the outbox view every `resendInterval` minutes to queue its unsent
// messages again, so that failed messages are retried without the user's help. It also runs the
// actions of work entries put on its queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/Clock.h"
#include "kit/Queue.h"
#include "kit/StopSignal.h"
#include "kit/Thread.h"
#include "kit/Window.h"

namespace work {

inline constexpr const char* kWorkerThreadObject = "WorkerThread";

struct WorkQueueEntry {
  std::int32_t kind = 0;  // only kind 1 is acted on
  std::string text1;
  std::string text2;
  std::function<void()> action;  // what a kind-1 entry runs on the worker thread
  kit::WindowRef window;
};

class WorkerThread {
 public:
  struct Options {
    kit::Clock* clock = nullptr;
  };
  // Registers itself with the application as "WorkerThread".
  WorkerThread(kit::WindowRef outbox, Options options);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Asks the thread to end without waiting for it; the destructor then joins quickly. Owners of
  // several threads ask each before joining any.
  void RequestStop();

  void Enqueue(std::unique_ptr<WorkQueueEntry> entry) { m_queue.Push(std::move(entry)); }

 private:
  void Body();
  kit::Clock& Clock() const;

  kit::WindowRef m_outbox;
  Options m_options;
  tQueue<WorkQueueEntry> m_queue;
  kit::StopSignal m_stop;
  std::unique_ptr<bThread> m_thread;
};

}  // namespace work
