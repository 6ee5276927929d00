/*
 * Runs print jobs on a worker thread. Enqueue fills the queue from the window thread, and a
 * Release::Yes call opens the gate so that the worker makes one pass. Each pass prints and pops
 * the first job until the queue is empty or a stop is raised. RequestStop, Body and the destructor
 * share the stop signal and the gate.
 */
#include "work/PrintThread.h"

#include <unistd.h>

#include "kit/DialogService.h"
#include "kit/Trace.h"
#include "shell/WindowMessages.h"
#include "work/StatusPost.h"
#include "work/StoppableSleep.h"

namespace work {

using namespace std::chrono_literals;

PrintThread::PrintThread(kit::WindowRef main, Options options) : m_main(std::move(main)), m_options(std::move(options)) {
  if (m_options.startThread) m_thread = std::make_unique<bThread>("PrintThread", [this] { Body(); });
}

PrintThread::~PrintThread() {
  // Unblocking the gate as well as raising the stop lets a worker waiting in WaitForTurn return,
  // so the join that follows does not hang.
  RequestStop();
  m_thread.reset();
}

void PrintThread::RequestStop() {
  m_stop.Raise();
  m_gate.Unblock();
}

kit::Clock& PrintThread::Clock() const { return m_options.clock ? *m_options.clock : kit::DefaultClock(); }

void PrintThread::Enqueue(const std::string& fileName, const std::string& indexEntry, const std::string& templateName,
                          bool formatted, Release release, bool deleteAfter) {
  auto entry = std::make_unique<PrintQueueEntry>();
  entry->fileName = fileName;
  entry->indexEntry = indexEntry;
  entry->templateName = templateName;
  entry->formatted = formatted ? 1 : 0;
  entry->deleteAfter = deleteAfter ? 1 : 0;
  m_queue.Push(std::move(entry));
  if (release == Release::Yes) m_gate.Open();
}

void PrintThread::Body() {
  TraceLine("Viewer start\n");
  TraceLine("Viewer exec\n");
  SleepUnlessStopped(Clock(), 10000ms, m_stop);
  TraceLine("Viewer wake\n");
  while (!m_stop.Raised()) {
    m_gate.WaitForTurn();
    if (m_stop.Raised()) break;
    // These sleeps return false once the stop is raised, and the loop ends at once.
    if (!SleepUnlessStopped(Clock(), 250ms, m_stop)) break;
    Pass();
    SleepUnlessStopped(Clock(), 500ms, m_stop);
  }
}

void PrintThread::Pass() {
  while (m_queue.First() && !m_stop.Raised()) PrintFirst();
}

void PrintThread::PrintFirst() {
  PrintQueueEntry* entry = m_queue.First();
  // An entry with no file name is popped without printing.
  if (!entry->fileName.empty()) {
    PostStatus(m_main, shell::UM_SENDSTATUS, Format("Printing \"%s\" ...", entry->fileName.c_str()));
    const bool printed = m_options.printer && m_options.printer(*entry);
    if (!printed) kit::Dialogs().Alarm(kit::WA_WARNING);
  }
  auto owned = m_queue.Pop();
  // The temporary copy is removed only after it leaves the queue, whether or not it printed.
  if (owned->deleteAfter && !owned->fileName.empty()) ::unlink(owned->fileName.c_str());
  PostStatus(m_main, shell::UM_SENDSTATUS, " ");
}

}  // namespace work
