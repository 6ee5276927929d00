// Fetching through TLS: Pop3Client::Retr over POP3S from a local Dovecot against the same fetch over
// plain POP3 from the same server and mailbox in the same run, and mpop fetching that mailbox over
// POP3S. The server's certificate comes from an authority made for the run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/Process.h"
#include "net/Pop3Client.h"
#include "Pop3Retrieval.h"
#include "support/DovecotServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace {

using testing_support::DovecotServer;
using testing_support::TestCertificates;

struct Servers {
  TestCertificates certificates;
  DovecotServer dovecot;
};

Servers* Shared() {
  static std::unique_ptr<Servers> servers = [] {
    auto s = std::make_unique<Servers>();
    DovecotServer::Tls tls{s->certificates.ServerCertificate(), s->certificates.ServerKey(), 0};
    tls.clearLogins = true;
    if (!s->certificates.Make() || !s->dovecot.Start(tls)) s.reset();
    return s;
  }();
  return servers.get();
}

std::string Message(std::size_t size, int number) {
  std::string text = "From: sender@example.org\r\nSubject: message " + std::to_string(number) + "\r\n\r\n";
  for (int line = 0; text.size() < size; ++line) {
    text += line % 40 == 0 ? ".a stuffed line\r\n" : "line " + std::to_string(line) + " of a message body text\r\n";
  }
  return text;
}

// The mailbox for the benchmark's arguments (message count, size), filled once per kind; false
// when the server cannot run here.
bool Prepare(benchmark::State& state, std::int64_t& bytes) {
  static std::pair<int, std::size_t> filled{0, 0};
  if (!Shared()) {
    state.SkipWithError("Dovecot or openssl cannot run here (needs root, dovecot-pop3d and openssl)");
    return false;
  }
  const int count = static_cast<int>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  std::vector<std::string> messages;
  bytes = 0;
  for (int i = 0; i < count; ++i) {
    messages.push_back(Message(size, i));
    bytes += static_cast<std::int64_t>(messages.back().size());
  }
  if (filled != std::make_pair(count, size)) {
    Shared()->dovecot.Fill(messages);
    filled = {count, size};
  }
  return true;
}

void Fetch(benchmark::State& state, bool secure) {
  const int count = static_cast<int>(state.range(0));
  std::int64_t bytes = 0;
  if (!Prepare(state, bytes)) return;
  net::Pop3Options options;
  options.fallbackPorts.clear();
  options.configuredPort = Shared()->dovecot.Port();
  if (secure) {
    options.security = net::Security::Implicit;
    options.configuredPort = Shared()->dovecot.SecurePort();
    options.trust.caFile = Shared()->certificates.AuthorityFile();
  }
  RetrieveEveryIteration(state, options, count);
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void Pop3Plain(benchmark::State& state) { Fetch(state, false); }
void Pop3Secure(benchmark::State& state) { Fetch(state, true); }

// mpop over POP3S, trusting the run's authority; `keep on` and `only_new off` make every
// repetition fetch everything again. It delivers into a maildir (its lightest delivery), which
// costs it a file per message that the client fetch above does not write.
void MpopSecure(benchmark::State& state) {
  const auto mpop = kit::FindOnPath("mpop");
  std::int64_t bytes = 0;
  if (!mpop) {
    state.SkipWithError("needs mpop (make bench installs it)");
    return;
  }
  if (!Prepare(state, bytes)) return;
  const int count = static_cast<int>(state.range(0));
  testing_support::TempDir dir;
  dir.Write("mpoprc", "account bench\nhost 127.0.0.1\nport " + std::to_string(Shared()->dovecot.SecurePort()) +
                          "\ntls on\ntls_starttls off\ntls_trust_file " + Shared()->certificates.AuthorityFile() +
                          "\nauth user\nuser " + DovecotServer::kUser + "\npassword " + DovecotServer::kPassword +
                          "\nkeep on\nonly_new off\nuidls_file " + dir / "uidls" + "\ndelivery maildir " +
                          dir / "Maildir" + "\n");
  std::filesystem::permissions(dir / "mpoprc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir / "Maildir");
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(dir / ("Maildir/" + std::string(sub)));
    state.ResumeTiming();
    if (kit::RunProgram({*mpop, "-q", "-C", dir / "mpoprc", "bench"}, kit::ChildOutput::Discard) != 0) {
      state.SkipWithError("mpop failed");
      return;
    }
  }
  std::size_t stored = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "Maildir/new")) ++stored;
  if (stored != static_cast<std::size_t>(count)) state.SkipWithError("mpop did not fetch every message");
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * bytes);
}

// 1,000 messages of 2 KB and 100 of 1 MB, each kind through all three in turn.
#define OSTR_FETCH_BENCH(name)                                                                       \
  BENCHMARK(name)->Args({1000, 2048})->Args({100, 1 << 20})->Unit(benchmark::kMillisecond)->Iterations(1) \
      ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
OSTR_FETCH_BENCH(Pop3Plain);
OSTR_FETCH_BENCH(Pop3Secure);
OSTR_FETCH_BENCH(MpopSecure);

}  // namespace

BENCHMARK_MAIN();
