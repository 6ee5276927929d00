// A filter expression over a day's worth of mail already in memory.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "addressing/SearchExpression.h"
#include "store/MailMessage.h"

namespace {

const char* const kWords[] = {"meeting", "invoice", "lunch",  "report", "Karl",   "project", "deadline",
                              "the",     "and",     "please", "review", "thanks", "refund",  "schedule"};

std::string Sentence(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::string text;
  std::size_t column = 0;
  while (text.size() < length) {
    const char* word = kWords[pick(random)];
    text += word;
    column += std::char_traits<char>::length(word) + 1;
    if (column > 70) {
      text += '\n';
      column = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

// Mostly short mail, some long: bodies from 200 bytes to 64 KB.
std::vector<store::MailMessage> MakeMessages(std::size_t count) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> size(0, 99);
  std::vector<store::MailMessage> messages;
  messages.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    int roll = size(random);
    std::size_t bodyLength = roll < 70 ? 200 + roll * 20 : roll < 95 ? 4000 + roll * 100 : 64 * 1024;
    // Sentence() breaks lines; a subject is one line.
    std::string subject = Sentence(random, 30);
    for (char& c : subject)
      if (c == '\n') c = ' ';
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
  static const std::vector<store::MailMessage> messages = MakeMessages(10000);
  std::string expression = "({F}billing|{S}invoice|{H:X-Priority}1)&!{B}unsubscribe|\"&Carl\"&{S}report";
  addressing::NormaliseExpression(expression);
  std::size_t bytes = 0;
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
