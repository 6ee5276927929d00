#pragma once
// The print thread: takes print jobs off its queue, one pass each time the window thread lets it
// through its gate. How a job is printed is handed in (formatted and draft printing live elsewhere).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "kit/Clock.h"
#include "kit/Queue.h"
#include "kit/StopSignal.h"
#include "kit/Thread.h"
#include "kit/Window.h"
#include "work/PrintQueueEntry.h"
#include "work/RunGate.h"

namespace work {

// The registry name under which the main window offers its print thread to the message windows.
inline constexpr const char* kPrintThreadObject = "PrintThread";

class PrintThread {
 public:
  // Prints one job; false when it could not be printed (a formatted job without a formatter).
  using Printer = std::function<bool(const PrintQueueEntry& entry)>;
  struct Options {
    kit::Clock* clock = nullptr;
    Printer printer;  // empty: nothing can be printed yet; every job sounds the warning
    bool startThread = true;
  };

  PrintThread(kit::WindowRef main, Options options);
  ~PrintThread();
  PrintThread(const PrintThread&) = delete;
  PrintThread& operator=(const PrintThread&) = delete;

  // Asks the thread to end without waiting for it; the destructor then joins quickly. Owners of
  // several threads ask each before joining any.
  // Called on the constructing (window) thread, like the destructor.
  void RequestStop();

  enum class Release { No, Yes };
  // With Release::Yes (the last of several selected messages) the thread is let through once.
  void Enqueue(const std::string& fileName, const std::string& indexEntry, const std::string& templateName,
               bool formatted, Release release, bool deleteAfter);
  std::size_t Queued() const { return m_queue.Count(); }

  // Prints every queued job.
  void Pass();

 private:
  void Body();
  void PrintFirst();
  kit::Clock& Clock() const;

  kit::WindowRef m_main;
  Options m_options;
  RunGate m_gate;
  tQueue<PrintQueueEntry> m_queue;
  kit::StopSignal m_stop;
  std::unique_ptr<bThread> m_thread;
};

}  // namespace work
