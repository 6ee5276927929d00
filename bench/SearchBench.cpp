// A filter expression over a day's worth of mail already in memory.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "BenchText.h"
#include "addressing/SearchExpression.h"
#include "store/MailMessage.h"

namespace {

using bench_text::Phrase;
using bench_text::Sentence;

// Mostly short mail, some long: bodies from 200 bytes to 64 KB.
std::vector<store::MailMessage> MakeMessages(std::size_t count) {
  // A fixed seed makes every run build the same 10,000 messages.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> size(0, 99);
  std::vector<store::MailMessage> messages;
  messages.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    int roll = size(random);
    // Worked through: a roll below 70 gives 200 to 1,580 bytes, a roll of 70 to 94 gives 11,000 to
    // 13,400 bytes, and the top five rolls give 64 KB, so roughly one message in twenty is long.
    std::size_t bodyLength = roll < 70 ? 200 + roll * 20 : roll < 95 ? 4000 + roll * 100 : 64 * 1024;
    std::string subject = Phrase(random, 30);
    std::string header = "Received: from mx" + std::to_string(i % 7) + ".example.net by pop.example.org\n" +
                         "From: sender" + std::to_string(i % 113) + "@example.com\n" +
                         "To: me@example.org\n" + "Subject: " + subject + "\n" +
                         "Message-ID: <" + std::to_string(i) + "@example.com>\n" +
                         "X-Priority: " + std::to_string(i % 5 + 1) + "\n";
    messages.emplace_back(header, Sentence(random, bodyLength));
  }
  return messages;
}

void BM_FilterExpressionOver10000Messages(benchmark::State& state) {
  // Static, so the messages are made once, before any timing, and shared by all five repetitions.
  static const std::vector<store::MailMessage> messages = MakeMessages(10000);
  std::string expression = "({F}billing|{S}invoice|{H:X-Priority}1)&!{B}unsubscribe|\"&Carl\"&{S}report";
  // Normalised once outside the loop, so only the matching over messages is measured.
  addressing::NormaliseExpression(expression);
  std::size_t bytes = 0;
  // Header and body bytes are summed once here, to report throughput per iteration below.
  for (const auto& m : messages) bytes += m.header.size() + m.body.size();
  for (auto _ : state) {
    int matches = 0;
    for (const auto& message : messages) matches += addressing::MessageTextSearch(message, expression);
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(messages.size()) * state.iterations());
}
BENCHMARK(BM_FilterExpressionOver10000Messages)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
BENCHMARK_MAIN();
