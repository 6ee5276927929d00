// The inbox view over a 100,000-message index: from nothing to the first painted page (list read,
// model reset, first paint on the offscreen platform), and scrolling a page at a time through it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchText.h"
#include "kit/AtomicFile.h"
#include "kit/ui/CellBox.h"
#include "shell/ui/IndexForm.h"
#include "store/IndexLine.h"

namespace {

constexpr std::size_t kMessages = 100000;

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "view-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Builds a temporary directory and writes one index file of kMessages lines into it. Removing the
// directory on destruction cleans up both.
class Inbox {
 public:
  Inbox() {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-view-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. On failure m_dir is empty, and the destructor then
    // removes nothing.
    m_dir = ::mkdtemp(base.data()) ? base : std::string();
    m_index = m_dir + "/ostr.ndx";
    // The fixed seed gives the same subjects on every run, so repetitions and separate runs index
    // identical text.
    std::mt19937 random(11);
    std::string content, line;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kMessages; ++i) {
      char path[64];
      // Names are eight hex digits counting up from 0x30000000, for example i=255 gives
      // 300000FF.RCV.
      std::snprintf(path, sizeof path, "%s/%08lX.RCV", m_dir.c_str(), 0x30000000ul + i);
      std::string messagePath = path;
      // Day runs 1 to 28, minute 10 to 59, and 997 distinct senders repeat across the messages.
      std::string text = "Date: Mon, " + std::to_string(1 + i % 28) + " Jun 96 10:" + std::to_string(10 + i % 50) +
                         ":00 -0500\nFrom: Sender " + std::to_string(i % 997) + " <s" + std::to_string(i % 997) +
                         "@example.com>\nSubject: " + bench_text::Phrase(random, 60) + "\nTo: me@example.org\n\nx\n";
      store::BuildIndexLine(text, line, messagePath);
      // Every third line gets 'Y' in the status column.
      if (i % 3 == 0) line[store::kStatusColumn] = 'Y';
      lines.push_back(line);
    }
    // Lines are written in reverse order of i, each ending in CR LF.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) content += *it + "\r\n";
    kit::WriteFileAtomically(m_index, content);
  }
  ~Inbox() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  std::string m_dir, m_index;
};

Inbox& Data() {
  static Inbox inbox;
  return inbox;
}

void BM_InboxToFirstPaint(benchmark::State& state) {
  App();
  const std::string& index = Data().m_index;
  // uordblks is the heap in use. heap_MB is the growth measured while the last view is still
  // alive.
  std::size_t heapBefore = mallinfo2().uordblks, heapAfter = heapBefore;
  for (auto _ : state) {
    shell::ui::IndexForm view(nullptr, index);
    view.resize(900, 600);
    view.LoadRows();
    view.show();
    QPixmap painted = view.grab();  // lays out and paints the visible rows
    benchmark::DoNotOptimize(painted);
    heapAfter = mallinfo2().uordblks;
    // A view missing any of the 100,000 rows marks the run as failed.
    if (view.RowCount() != int(kMessages)) state.SkipWithError("rows missing");
  }
  state.counters["rows"] = double(kMessages);
  state.counters["heap_MB"] = double(heapAfter - heapBefore) / (1024.0 * 1024.0);
}
BENCHMARK(BM_InboxToFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ScrollPageByPage(benchmark::State& state) {
  App();
  shell::ui::IndexForm view(nullptr, Data().m_index);
  view.resize(900, 600);
  view.LoadRows();
  view.show();
  // The first page is painted before the loop, so only page steps are timed.
  view.grab();
  QScrollBar* bar = view.Box()->verticalScrollBar();
  int pages = 0;
  for (auto _ : state) {
    // A page down and a repaint, as the Page Down key gives; wrapping at the end.
    int next = bar->value() + bar->pageStep();
    // Past the maximum, the view wraps to the top, so any number of iterations keeps scrolling.
    bar->setValue(next > bar->maximum() ? 0 : next);
    QPixmap painted = view.Box()->viewport()->grab();
    benchmark::DoNotOptimize(painted);
    ++pages;
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ScrollPageByPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
