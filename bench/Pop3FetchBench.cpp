// Fetching mail with Pop3Client::Retr from a local Dovecot, against the floor of the same bytes read
// from the same server through a bare loopback socket in 514-byte blocks (no parsing at all).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "net/Pop3Client.h"
#include "Pop3Retrieval.h"
#include "SharedDovecot.h"
#include "support/DovecotServer.h"

namespace {

using testing_support::DovecotServer;

DovecotServer* Server() { return bench_support::SharedDovecot(); }

std::string Message(std::size_t size, int number) {
  std::string text = "From: sender@example.org\r\nSubject: message " + std::to_string(number) + "\r\n\r\n";
  for (int line = 0; text.size() < size; ++line) {
    text += line % 40 == 0 ? ".a stuffed line\r\n" : "line " + std::to_string(line) + " of a message body text\r\n";
  }
  return text;
}

// Fills the mailbox once per kind and lets Dovecot build its indexes before anything is timed.
bool Prepare(int count, std::size_t size, std::int64_t& bytes) {
  static std::pair<int, std::size_t> filled{0, 0};
  DovecotServer* server = Server();
  if (!server) return false;
  std::vector<std::string> messages;
  bytes = 0;
  for (int i = 0; i < count; ++i) {
    messages.push_back(Message(size, i));
    bytes += static_cast<std::int64_t>(messages.back().size());
  }
  if (filled != std::make_pair(count, size)) {
    server->Fill(messages);
    filled = {count, size};
    net::Pop3Options options;
    options.configuredPort = server->Port();
    net::Pop3Client warm("127.0.0.1", DovecotServer::kUser, DovecotServer::kPassword,
                         net::Pop3Client::PortChoice::ConfiguredFirst, options);
    warm.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line);
    warm.Login();
    warm.Uidl();
    warm.Quit();
  }
  return true;
}

// The mailbox for the benchmark's arguments (message count, size); false when Dovecot cannot run.
bool Prepare(benchmark::State& state, std::int64_t& bytes) {
  if (Prepare(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)), bytes)) return true;
  state.SkipWithError("Dovecot cannot run here (needs root and dovecot-pop3d)");
  return false;
}

void Pop3Retr(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::int64_t bytes = 0;
  if (!Prepare(state, bytes)) return;
  net::Pop3Options options;
  options.configuredPort = Server()->Port();
  RetrieveEveryIteration(state, options, count);
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The floor: the same conversation written and read by hand, 514 bytes per recv, looking only for
// the terminating line.
void RawSocket(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::int64_t bytes = 0;
  if (!Prepare(state, bytes)) return;
  char block[514];
  for (auto _ : state) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(Server()->Port());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    auto readLine = [&] {
      std::string line;
      while (line.empty() || line.back() != '\n') {
        const ssize_t n = ::recv(s, block, 1, 0);
        if (n <= 0) break;
        line += block[0];
      }
    };
    readLine();
    const std::string login = std::string("USER ") + DovecotServer::kUser + "\r\n";
    ::send(s, login.data(), login.size(), 0);
    readLine();
    const std::string pass = std::string("PASS ") + DovecotServer::kPassword + "\r\n";
    ::send(s, pass.data(), pass.size(), 0);
    readLine();
    for (int i = 1; i <= count; ++i) {
      const std::string command = "RETR " + std::to_string(i) + "\r\n";
      ::send(s, command.data(), command.size(), 0);
      std::string tail;
      for (;;) {
        const ssize_t n = ::recv(s, block, sizeof block, 0);
        if (n <= 0) break;
        tail.append(block, static_cast<std::size_t>(n));
        if (tail.size() > 5) tail.erase(0, tail.size() - 5);
        if (tail == "\r\n.\r\n") break;
      }
    }
    ::send(s, "QUIT\r\n", 6, 0);
    readLine();
    ::close(s);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * bytes);
}

// 1,000 messages of 2 KB and 100 of 1 MB.
BENCHMARK(Pop3Retr)->Args({1000, 2048})->Args({100, 1 << 20})->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(RawSocket)->Args({1000, 2048})->Args({100, 1 << 20})->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
