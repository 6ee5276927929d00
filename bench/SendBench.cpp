// Sending the outbox through Postfix's smtp-sink with the send thread: one SMTP session per
// message, each message read from its file, prepared for the wire and sent in 128-byte pieces.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "kit/Clock.h"
#include "kit/DialogService.h"
#include "kit/MutexSemaphore.h"
#include "kit/Process.h"
#include "net/Service.h"
#include "shell/Session.h"
#include "shell/StartupOptions.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"
#include "work/SendThread.h"

namespace {

using testing_support::SmtpSink;

std::string Message(int number) {
  std::string text = "To: bob@x.test\nSubject: message " + std::to_string(number) + "\n\n";
  for (int line = 0; text.size() < 2048; ++line) text += "line " + std::to_string(line) + " of a message body\n";
  return text;
}

// A single sink is shared by all three benchmarks and started on first use. If Start fails, the
// pointer is reset and stays null for the rest of the program, and each benchmark then skips.
SmtpSink* Sink() {
  static std::unique_ptr<SmtpSink> sink = [] {
    auto s = std::make_unique<SmtpSink>();
    if (!s->Start()) s.reset();
    return s;
  }();
  return sink.get();
}

void SendOutbox(benchmark::State& state) {
  SmtpSink* sink = Sink();
  if (!sink) {
    state.SkipWithError("smtp-sink cannot run here");
    return;
  }
  // The argument is the message count, 1000 in the registration below.
  const int count = static_cast<int>(state.range(0));
  testing_support::TempDir dir;
  // Every message file is written before timing starts, so file creation is not measured. The send
  // thread reads each file back while it sends.
  for (int i = 0; i < count; ++i) dir.Write(std::to_string(i) + ".out", Message(i));
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.deliverVia = 0;
  shell::SetField(s.smtpHost, "127.0.0.1");
  shell::SetField(s.fromAddress, "ann@home.test");
  shell::PublishSettings();
  // The same name is given to msmtp as --domain below.
  setenv("HOSTNAME", "client.test", 1);
  net::ClientOptions smtp;
  const std::uint16_t port = sink->Port();
  // The looked-up service is replaced, so any service name resolves to the sink's port, and the
  // protocol argument is ignored. htons stores the port in network byte order.
  smtp.lookupService = [port](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(port));
  };
  bMutexSemaphore network;
  kit::VirtualClock clock;
  kit::WindowRef none;
  // The thread is built once, outside the timed loop. Each iteration therefore times only queuing
  // the messages and one Pass over them.
  work::SendThread thread(network, {none, none}, work::SendThread::Options{&clock, std::nullopt, smtp, false});
  for (auto _ : state) {
    // All count messages are queued before Pass, so a single Pass has the whole outbox to send.
    for (int i = 0; i < count; ++i)
      thread.Enqueue(dir / (std::to_string(i) + ".out"), true, std::to_string(i) + ".out",
                     work::SendThread::Release::No);
    thread.Pass();
    // Anything still queued after Pass counts as a failed send. The loop still ends normally.
    if (thread.Queued() != 0) state.SkipWithError("a message was not sent");
  }
  // With Iterations(1) this comes to 1000 items per repetition, so the items-per-second figure
  // compares with the other two benchmarks despite their different counts.
  state.SetItemsProcessed(state.iterations() * count);
}

// Real time is measured because the work happens in the send thread and the sink process, which
// the main thread's CPU time would not cover. Only the mean, median and deviation of the five runs
// are reported.
BENCHMARK(SendOutbox)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

// Runs the program with the file as its standard input and its output discarded; its exit code.
int RunWithInputFile(const std::vector<std::string>& args, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child only: descriptor 0 is the input file, and 1 and 2 go to
  // /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn needs argv to end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] is used as the program path as it stands, with no PATH search. environ passes this
  // process's environment to the child.
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // -1 means the spawn itself failed. Otherwise the result is whatever WaitForProcess reports for
  // the child.
  return failed ? -1 : kit::WaitForProcess(pid);
}

// For comparison, the same messages through the same sink by msmtp, one process (and session) per
// message as a mail program hands them over.
void MsmtpPerMessage(benchmark::State& state) {
  const auto msmtp = kit::FindOnPath("msmtp");
  SmtpSink* sink = Sink();
  if (!sink || !msmtp) {
    state.SkipWithError("needs smtp-sink and msmtp (make bench installs it)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  testing_support::TempDir dir;
  for (int i = 0; i < count; ++i) dir.Write(std::to_string(i) + ".out", Message(i));
  // The sink is spoken to in plain text with no login, so TLS and authentication are turned off.
  const std::vector<std::string> base{*msmtp, "--host=127.0.0.1", "--port=" + std::to_string(sink->Port()),
                                      "--tls=off", "--auth=off", "--from=ann@home.test", "--domain=client.test"};
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      // The shared arguments are copied for each message before the recipient is appended, so base
      // stays unchanged.
      std::vector<std::string> args = base;
      args.push_back("bob@x.test");
      // The first failure ends the benchmark with return, so SetItemsProcessed is not reached.
      if (RunWithInputFile(args, dir / (std::to_string(i) + ".out")) != 0) {
        state.SkipWithError("msmtp failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(MsmtpPerMessage)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime();

// And Postfix's own load generator, one session per message (no -d), messages of the same size.
void SmtpSourcePerMessage(benchmark::State& state) {
  SmtpSink* sink = Sink();
  const char* source = "/usr/sbin/smtp-source";
  if (!sink || ::access(source, X_OK) != 0) {
    state.SkipWithError("needs smtp-sink and smtp-source (postfix)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  // smtp-source's -s 1 runs one session at a time, -m sends count messages and -l makes each 2048
  // bytes.
  for (auto _ : state)
    if (kit::RunProgram({source, "-s", "1", "-m", std::to_string(count), "-l", "2048", "-f", "ann@home.test", "-t",
                         "bob@x.test", "127.0.0.1:" + std::to_string(sink->Port())},
                        kit::ChildOutput::Discard) != 0)
      state.SkipWithError("smtp-source failed");
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(SmtpSourcePerMessage)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
