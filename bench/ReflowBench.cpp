// Re-wrapping a long outgoing message.
#include <benchmark/benchmark.h>

#include "text/Reflow.h"

namespace {

void BM_Reflow_100KB(benchmark::State& state) {
  std::string paragraph;
  for (int line = 0; line < 6; ++line)
    paragraph += "Several people can share one installation, each with a profile of its own settings.\n";
  std::string text;
  while (text.size() < 100 * 1024) text += paragraph + "> a quoted line from the message being answered\n\n";
  for (auto _ : state) {
    // Each pass reflows a fresh copy so every iteration starts from the same input; the copy is
    // timed as well.
    std::string copy = text;
    text::Reflow(copy, copy.size(), 76, text::kReflowJoinParagraphs);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_Reflow_100KB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
