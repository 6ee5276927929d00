// Deliveries per second: 1,000 messages of 2 KB, each through the whole durable delivery (unnamed
// file, content rules, fsync of the file, naming, fsync of the directory) into a fresh directory.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lda/Delivery.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMessages = 1000;

// Each delivery gets a second of its own, so the count measures the delivery and not the probing
// of names taken within one second.
std::time_t g_second = 0x60000000;
std::time_t NextSecond(std::time_t*) { return ++g_second; }

std::string SampleMessage() {
  std::string text =
      "From: Ann Example <ann@example.org>\r\nTo: joe@example.org\r\nSubject: Benchmark message\r\n"
      "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n";
  while (text.size() < 2048) text += "The quick brown fox jumps over the lazy dog, line after line of it.\r\n";
  return text;
}

void DeliverThousand(benchmark::State& state, lda::Staging staging) {
  std::string base = (fs::temp_directory_path() / "ostrlda-bench-XXXXXX").string();
  if (!::mkdtemp(base.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::string inputPath = base + "/input.txt";
  {
    int fd = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string text = SampleMessage();
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      state.SkipWithError("cannot write the input");
      return;
    }
    ::close(fd);
  }
  int input = ::open(inputPath.c_str(), O_RDONLY);

  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string mail = base + "/mail" + std::to_string(round++) + "/";
    state.ResumeTiming();
    for (int i = 0; i < kMessages; ++i) {
      ::lseek(input, 0, SEEK_SET);
      lda::DeliveryRequest request;
      request.inputFd = input;
      request.directory = mail;
      request.clock = &NextSecond;
      request.staging = staging;
      if (lda::DeliverMessage(request).status != lda::DeliveryStatus::Delivered) {
        state.SkipWithError("delivery failed");
        break;
      }
    }
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(mail, ec);
    state.ResumeTiming();
  }
  ::close(input);
  std::error_code ec;
  fs::remove_all(base, ec);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_LdaDeliver1000(benchmark::State& state) { DeliverThousand(state, lda::Staging::Unnamed); }
void BM_LdaDeliver1000Direct(benchmark::State& state) { DeliverThousand(state, lda::Staging::Direct); }

// The whole program as a mail transfer agent runs it: one process per message, standard input
// from a file, simple mode into $ETC/mail. Found beside this program in the build tree.
void BM_OstrLdaProcess1000(benchmark::State& state) {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string agent = n > 0 ? (fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path().parent_path() /
                               "src/lda/ostrlda")
                                  .string()
                            : std::string();
  if (agent.empty() || ::access(agent.c_str(), X_OK) != 0) {
    state.SkipWithError("ostrlda not built beside the benchmarks");
    return;
  }
  std::string base = (fs::temp_directory_path() / "ostrlda-bench-XXXXXX").string();
  if (!::mkdtemp(base.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::string inputPath = base + "/input.txt";
  {
    int fd = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string text = SampleMessage();
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      state.SkipWithError("cannot write the input");
      return;
    }
    ::close(fd);
  }
  std::string etc = "ETC=" + base;
  char* envp[] = {etc.data(), nullptr};
  std::string user = "joe";
  char* argv[] = {agent.data(), user.data(), nullptr};
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
      pid_t pid = -1;
      int status = 0;
      bool ok = ::posix_spawn(&pid, agent.c_str(), &actions, nullptr, argv, envp) == 0 &&
                ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      posix_spawn_file_actions_destroy(&actions);
      if (!ok) {
        // A burst faster than 1,000 a second runs out of names for one second; that is the rule.
        state.SkipWithError("ostrlda did not deliver");
        break;
      }
    }
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(base + "/mail", ec);
    state.ResumeTiming();
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// Deliveries wait for the disk, so the rate is taken from wall time, not CPU time.
BENCHMARK(BM_LdaDeliver1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LdaDeliver1000Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OstrLdaProcess1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
