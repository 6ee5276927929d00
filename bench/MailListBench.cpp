// An inbox of 100,000 messages: loading, re-sorting and saving its index, against the time to just
// read the index's bytes; and a text search over 10,000 message files against grep.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchText.h"
#include "addressing/MailListSearch.h"
#include "kit/AtomicFile.h"
#include "kit/Process.h"
#include "store/IndexLine.h"
#include "store/MailList.h"

namespace {

// Indexed by a random 0–11 to build the Date line.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using bench_text::Phrase;
using bench_text::Sentence;

std::string MessageText(std::mt19937& random, std::size_t i, std::size_t bodyLength) {
  // Days stop at 28 so every month gets a valid date; a reply roll of 0, one time in four,
  // prefixes "Re: ".
  std::uniform_int_distribution<int> day(1, 28), month(0, 11), hour(0, 23), minute(0, 59), reply(0, 3);
  char date[64];
  std::snprintf(date, sizeof date, "Date: Mon, %d %s 96 %d:%02d:00 -0500\n", day(random), kMonths[month(random)],
                hour(random), minute(random));
  // i % 997 makes 997 senders that repeat across the inbox, and i % 13 makes 13 colleagues.
  return std::string(date) + "From: Sender Number " + std::to_string(i % 997) + " <sender" + std::to_string(i % 997) +
         "@example.com>\n" + "Subject: " + (reply(random) == 0 ? "Re: " : "") + Phrase(random, 60) + "\n" +
         "To: Me Myself <me@example.org>, colleague" + std::to_string(i % 13) + "@example.org\n\n" +
         Sentence(random, bodyLength);
}

class Fixture {
 public:
  Fixture() {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-bench-XXXXXX").string();
    // Left empty when mkdtemp fails; the destructor then removes nothing.
    m_dir = ::mkdtemp(base.data()) ? base : std::string();
    m_index = m_dir + "/ostr.ndx";
    m_searchIndex = m_dir + "/search/ostr.ndx";
    // A fixed seed builds the same inbox and search files on every run.
    std::mt19937 random(7);
    std::string line;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 100000; ++i) {
      char name[32];
      // Names are eight hex digits from 0x30000000 + i, e.g. i = 255 gives 300000FF.RCV; for the
      // 100,000-line index no message file is written, only the index line naming it.
      std::snprintf(name, sizeof name, "%s/%08lX.RCV", m_dir.c_str(), 0x30000000ul + i);
      std::string path = name;
      store::BuildIndexLine(MessageText(random, i, 40), line, path);
      lines.push_back(line);
    }
    // Only the main index's size is kept; it is the byte count the load, save and read benchmarks
    // report.
    m_indexBytes = WriteNewestFirst(m_index, lines);

    std::filesystem::create_directories(m_dir + "/search");
    std::uniform_int_distribution<int> size(0, 99);
    lines.clear();
    for (std::size_t i = 0; i < 10000; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "%s/search/%08lX.RCV", m_dir.c_str(), 0x30000000ul + i);
      std::string path = name;
      int roll = size(random);
      // Body sizes by roll: 0–69 (70%) gives 200 to 1,580 characters, 70–94 (25%) gives 11,000 to
      // 13,400, and 95–99 (5%) gives 64 KB.
      std::string text = MessageText(random, i, roll < 70 ? 200 + roll * 20 : roll < 95 ? 4000 + roll * 100 : 64 * 1024);
      // The temporary stream writes the file and closes it at the end of this statement.
      std::ofstream(path, std::ios::binary) << text;
      store::BuildIndexLine(text, line, path);
      lines.push_back(line);
    }
    WriteNewestFirst(m_searchIndex, lines);
  }

  // The order the program saves in: newest first.
  static std::size_t WriteNewestFirst(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    // Reversed, so the last line generated comes first in the file; each line ends in CRLF.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) content += *it + "\r\n";
    kit::WriteFileAtomically(path, content);
    return content.size();
  }
  ~Fixture() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

  std::string m_dir, m_index, m_searchIndex;
  std::size_t m_indexBytes = 0;
};

Fixture& Data() {
  // Built once on first use and shared by every benchmark; the temporary directory is removed at
  // program exit.
  static Fixture fixture;
  return fixture;
}

void BM_ReadIndexBytes(benchmark::State& state) {
  std::string content;
  for (auto _ : state) {
    // The same string is refilled each pass, as the baseline the index load is compared against.
    kit::ReadWholeFile(Data().m_index, content);
    benchmark::DoNotOptimize(content.data());
  }
  state.SetBytesProcessed(std::int64_t(Data().m_indexBytes) * state.iterations());
}
BENCHMARK(BM_ReadIndexBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadMailList100000(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    // uordblks is the heap in use; the growth across the load over the file size gives e.g. 3.0
    // for 30 MB of heap per 10 MB of index, and only the last pass's ratio is reported.
    std::size_t before = ::mallinfo2().uordblks;
    auto list = store::LoadMailList(Data().m_index);
    std::size_t after = ::mallinfo2().uordblks;
    ratio = double(after - before) / double(Data().m_indexBytes);
    benchmark::DoNotOptimize(list->entries.Count());
    state.PauseTiming();
    // Freeing the list is kept out of the timing.
    list.reset();
    state.ResumeTiming();
  }
  state.counters["memory_per_file_byte"] = ratio;
  state.SetBytesProcessed(std::int64_t(Data().m_indexBytes) * state.iterations());
}
BENCHMARK(BM_LoadMailList100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each iteration sorts by subject from the default order (the re-sort back is not timed).
void BM_ResortBySubject100000(benchmark::State& state) {
  auto list = store::LoadMailList(Data().m_index);
  for (auto _ : state) {
    list->sortSpec.key[0] = store::kSortSubject;
    list->sortSpec.direction[0] = store::kAscending;
    benchmark::DoNotOptimize(store::ResortMailList(*list));
    state.PauseTiming();
    // The default order is restored and re-sorted untimed, so every timed sort starts from the
    // same order.
    list->sortSpec = store::SortSpec{};
    store::ResortMailList(*list);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResortBySubject100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveMailList100000(benchmark::State& state) {
  auto list = store::LoadMailList(Data().m_index);
  // Saves to another path, so the index the other benchmarks load is never rewritten.
  list->path = Data().m_dir + "/saved.ndx";
  for (auto _ : state) benchmark::DoNotOptimize(store::SaveMailList(*list));
  state.SetBytesProcessed(std::int64_t(Data().m_indexBytes) * state.iterations());
}
BENCHMARK(BM_SaveMailList100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SearchMailList10000Files(benchmark::State& state) {
  auto list = store::LoadMailList(Data().m_searchIndex);
  std::size_t hits = 0;
  // Only the last pass's hit count is reported.
  for (auto _ : state) hits = addressing::SearchMailList(*list, "{B}refund & {B}schedule & {S}lunch").size();
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchMailList10000Files)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same files through grep, which only has to find one word in any of them.
void BM_GrepSameFiles(benchmark::State& state) {
  // Called before the loop so building the fixture is not timed in the first pass.
  Data();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        kit::RunProgram({"grep", "-l", "-i", "-r", "refund", Data().m_dir + "/search"}, kit::ChildOutput::Discard));
}
BENCHMARK(BM_GrepSameFiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
