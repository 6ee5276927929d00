// Sending the outbox through Postfix's smtp-sink with the send thread: one SMTP session per
// message, each message read from its file, prepared for the wire and sent in 128-byte pieces.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <memory>
#include <string>

#include "kit/Clock.h"
#include "kit/DialogService.h"
#include "kit/MutexSemaphore.h"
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

void SendOutbox(benchmark::State& state) {
  static std::unique_ptr<SmtpSink> sink = [] {
    auto s = std::make_unique<SmtpSink>();
    if (!s->Start()) s.reset();
    return s;
  }();
  if (!sink) {
    state.SkipWithError("smtp-sink cannot run here");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  testing_support::TempDir dir;
  for (int i = 0; i < count; ++i) dir.Write(std::to_string(i) + ".out", Message(i));
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.deliverVia = 0;
  shell::SetField(s.smtpHost, "127.0.0.1");
  shell::SetField(s.fromAddress, "ann@home.test");
  setenv("HOSTNAME", "client.test", 1);
  net::ClientOptions smtp;
  const std::uint16_t port = sink->Port();
  smtp.lookupService = [port](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(port));
  };
  bMutexSemaphore network;
  kit::VirtualClock clock;
  kit::WindowRef none;
  work::SendThread thread(network, {none, none}, work::SendThread::Options{&clock, std::nullopt, smtp, false});
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      thread.Enqueue(dir / (std::to_string(i) + ".out"), true, std::to_string(i) + ".out",
                     work::SendThread::Release::No);
    thread.Pass();
    if (thread.Queued() != 0) state.SkipWithError("a message was not sent");
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(SendOutbox)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
