/*
 * Tests the background threads against fake windows and clocks: the worker's resend timer,
 * building and running external programs, the print queue, and how fast threads stop when their
 * owner goes away. TimedWindow records when messages are posted from another thread, and
 * RecordingWindow lets a test wait for a given message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "kit/Clock.h"
#include "kit/ObjectRegistry.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "work/PrintThread.h"
#include "work/ProgramRunner.h"
#include "work/RunThread.h"
#include "work/WorkerThread.h"

namespace {

using testing_support::RecordingWindow;
using testing_support::TempDir;
using namespace std::chrono_literals;

// Notes the virtual time of every UM_QUEUEUNSENT as it is posted.
class TimedWindow final : public kit::Window {
 public:
  // The clock is held by reference and must outlive the window.
  explicit TimedWindow(const kit::Clock& clock) : m_clock(clock) {}
  // Posts are stopped before the members go, so a late post from a worker thread does not touch a
  // destroyed vector.
  ~TimedWindow() override { StopPosts(); }
  std::vector<std::int64_t> Times() const {
    // Enqueue runs on the worker thread while the test thread polls Times, so both take the lock,
    // and Times returns a copy.
    std::lock_guard hold(m_lock);
    return m_times;
  }

 protected:
  void Enqueue(kit::PostedMessage message) override {
    std::lock_guard hold(m_lock);
    if (message.id == shell::UM_QUEUEUNSENT) m_times.push_back(m_clock.Milliseconds());
  }

 private:
  const kit::Clock& m_clock;
  mutable std::mutex m_lock;
  std::vector<std::int64_t> m_times;
};

TEST(WorkerThread, AsksTheOutboxToQueueUnsentMailEveryResendInterval) {
  shell::CurrentSettings().resendInterval = 2;
  // Settings take effect for threads only once published, so this must come before the worker
  // starts.
  shell::PublishSettings();
  kit::VirtualClock clock;  // the thread's own sleeps move it
  TimedWindow outbox(clock);
  std::atomic<bool> ran{false};
  std::vector<std::int64_t> at;
  {
    work::WorkerThread worker(outbox.Ref(), work::WorkerThread::Options{&clock});
    // While the worker is alive, the registry hands it out under kWorkerThreadObject; the check at
    // the end confirms that destruction removes it.
    EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<work::WorkerThread>(work::kWorkerThreadObject), &worker);
    auto entry = std::make_unique<work::WorkQueueEntry>();
    entry->kind = 1;
    entry->action = [&ran] { ran = true; };
    worker.Enqueue(std::move(entry));
    // This waits up to about five real seconds for two posts; the worker's naps move only the
    // virtual clock, so the posts arrive almost at once.
    for (int i = 0; i < 5000 && outbox.Times().size() < 2; ++i) std::this_thread::sleep_for(1ms);
  }
  at = outbox.Times();
  ASSERT_GE(at.size(), 2u);
  // 10 s at the start, then twenty turns of six seconds (two minutes) per request.
  EXPECT_EQ(at[0], 10'000 + 120'000);
  EXPECT_EQ(at[1] - at[0], 120'000);
  EXPECT_EQ(kit::ObjectRegistry::Instance().GetObject<work::WorkerThread>(work::kWorkerThreadObject), nullptr);
}

TEST(ProgramRunner, SpecificationBecomesAnArgumentVector) {
  struct Case {
    const char* name;
    const char* program;
    const char* args;
    std::vector<std::string> argv;
    bool dos, full;
  } cases[] = {
      {"plain program", "editor", "file.txt", {"editor", "file.txt"}, false, false},
      {"fixed option before the argument", "editor -w", "my file.txt", {"editor", "-w", "my file.txt"}, false, false},
      {"dos and full screen marks stripped", "$!prog", "", {"prog"}, true, true},
      {"text from mail stays one argument", "browser", "x; rm -rf ~ `y`", {"browser", "x; rm -rf ~ `y`"}, false, false},
  };
  for (const auto& c : cases) {
    // Blanks split the program field into separate arguments, but the argument text always stays
    // one element, shell characters included; a leading "$!" sets both flags and is removed.
    auto command = work::BuildProgramCommand(c.program, c.args);
    EXPECT_EQ(command.argv, c.argv) << c.name;
    EXPECT_EQ(command.dosProgram, c.dos) << c.name;
    EXPECT_EQ(command.fullScreen, c.full) << c.name;
  }
}

TEST(RunThread, WaitsForTheProgramAndTellsTheWindow) {
  TempDir dir;
  RecordingWindow form;
  const std::string marker = dir / "marker";
  // touch is run in Wait mode with the marker path, and the window should get UM_RUNDONE when it
  // ends.
  work::RunThread run(form.Ref(), "touch", marker, work::RunMode::Wait);
  auto done = form.WaitFor(shell::UM_RUNDONE);
  ASSERT_TRUE(done);
  // mp1 names which run finished, and mp2 is 0 here, where touch succeeds.
  EXPECT_EQ(done->mp1, run.Id());
  EXPECT_EQ(done->mp2, 0);
  EXPECT_TRUE(dir.Exists("marker"));
  // A program that cannot be started yields -1 when waited for, and anything but 0 in the
  // background.
  EXPECT_EQ(work::RunExternalProgram("/nonexistent/program", "", work::RunMode::Wait), -1);
  EXPECT_NE(work::RunExternalProgram("/nonexistent/program", "", work::RunMode::Background), 0);
}

TEST(PrintThread, PrintsQueuedJobsWhenLetThroughAndDeletesTemporaryCopies) {
  TempDir dir;
  dir.Write("copy.rcv", "Subject: x\n\nbody\n");
  RecordingWindow main;
  testing_support::ScriptedDialogs dialogs;
  kit::VirtualClock clock;
  std::vector<std::string> printed;
  std::mutex lock;
  work::PrintThread::Options options;
  options.clock = &clock;
  // The printer callback runs on the print thread, so the list is locked; it reports success only
  // for jobs with formatted set to 0.
  options.printer = [&](const work::PrintQueueEntry& e) {
    std::lock_guard hold(lock);
    printed.push_back(e.templateName);
    return e.formatted == 0;  // no formatter here
  };
  work::PrintThread thread(main.Ref(), options);
  // a.rcv is never written; this job is meant to be printed with the draft template and the status
  // text checked below.
  thread.Enqueue(dir / "a.rcv", "a.rcv", work::kDraftTemplate, false, work::PrintThread::Release::No, false);
  thread.Enqueue(dir / "copy.rcv", "", work::kFormattedTemplate, true, work::PrintThread::Release::Yes, true);
  // This polls the queue for up to five real seconds until both jobs are gone.
  for (int i = 0; i < 500 && thread.Queued() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(thread.Queued(), 0u);
  {
    std::lock_guard hold(lock);
    EXPECT_EQ(printed, (std::vector<std::string>{"draft.tf", "printer.tf"}));
  }
  // The second job was queued as a temporary copy, so printing it must delete the file.
  EXPECT_FALSE(dir.Exists("copy.rcv"));
  // Exactly one warning alarm is expected over both jobs.
  EXPECT_EQ(dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_WARNING});
  auto first = main.WaitFor(shell::UM_SENDSTATUS);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first->PayloadAs<std::string>(), "Printing \"" + (dir / "a.rcv") + "\" ...");
}

TEST(ThreadStop, ThreadsInTheirLongNapsEndSoonAfterTheirOwnerGoes) {
  // Main windows come and go (log-ins, tests); their threads must not hold them for a nap of ten
  // seconds. The bound only guards against such a wait, it measures nothing.
  RecordingWindow window;
  const auto start = std::chrono::steady_clock::now();
  {
    work::WorkerThread worker(window.Ref(), {});
    work::PrintThread printer(window.Ref(), {});
    std::this_thread::sleep_for(50ms);  // both are asleep now
  }
  // Leaving the block must wake both threads from their naps; five seconds is a loose bound, well
  // under a ten-second nap.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
