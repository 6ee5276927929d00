// The message window: from a row of the inbox to the window shown with its text, for a 10 MB
// message, and a thousand opens and closes of an ordinary one with the heap measured before and after
// (it must not grow).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>

#include "BenchText.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "editor/ui/MleWindow.h"
#include "kit/AtomicFile.h"
#include "kit/ui/CellBox.h"
#include "shell/ui/IndexForm.h"
#include "store/IndexLine.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "message-window-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// An inbox of one message whose body holds `bodyBytes` of text in lines of about 70 characters.
class OneMessageInbox {
 public:
  explicit OneMessageInbox(std::size_t bodyBytes) {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-message-bench-XXXXXX").string();
    m_dir = ::mkdtemp(base.data()) ? base : std::string();
    m_index = m_dir + "/ostr.ndx";
    std::mt19937 random(5);
    std::string text = "Date: Mon, 3 Jun 96 10:10:00 -0500\nFrom: Ann <ann@example.com>\nSubject: big\nTo: me\n\n";
    text.reserve(text.size() + bodyBytes + 100);
    while (text.size() < bodyBytes) text += bench_text::Phrase(random, 70) + "\n";
    std::string messagePath = m_dir + "/30000001.RCV", line;
    kit::WriteFileAtomically(messagePath, text);
    store::BuildIndexLine(text, line, messagePath);
    kit::WriteFileAtomically(m_index, line + "\r\n");
  }
  ~OneMessageInbox() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  std::string m_dir, m_index;
};

compose::ui::MessageWin* OpenFirstRow(shell::ui::IndexForm& inbox) {
  inbox.Box()->SelectOnly(0);
  inbox.OnCommand(1000);
  auto* w = dynamic_cast<compose::ui::MessageWin*>(inbox.OpenWindows().back());
  QApplication::processEvents();  // shown and painted
  return w;
}

void CloseAll(shell::ui::IndexForm& inbox) {
  inbox.CloseAllWindows();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

void BM_OpenTenMegabyteMessage(benchmark::State& state) {
  App();
  OneMessageInbox data(10u << 20);
  shell::ui::IndexForm inbox(nullptr, data.m_index);
  inbox.LoadRows();
  std::size_t shown = 0;
  for (auto _ : state) {
    compose::ui::MessageWin* w = OpenFirstRow(inbox);
    shown = w->Form()->MessagePane()->document()->characterCount();
    state.PauseTiming();
    CloseAll(inbox);
    state.ResumeTiming();
  }
  state.counters["characters"] = double(shown);
}
BENCHMARK(BM_OpenTenMegabyteMessage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The floor beside it: the toolkit's own plain-text editor given the same file's text, shown.
void BM_BarePlainTextEditSameText(benchmark::State& state) {
  App();
  OneMessageInbox data(10u << 20);
  std::string bytes;
  {
    std::FILE* f = std::fopen((data.m_dir + "/30000001.RCV").c_str(), "rb");
    char buffer[1 << 16];
    for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    if (f) std::fclose(f);
  }
  for (auto _ : state) {
    auto* edit = new QPlainTextEdit;
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setPlainText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    edit->show();
    QApplication::processEvents();
    state.PauseTiming();
    delete edit;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BarePlainTextEditSameText)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_ThousandOpensAndCloses(benchmark::State& state) {
  App();
  constexpr int kOpens = 1000;
  OneMessageInbox data(4000);
  shell::ui::IndexForm inbox(nullptr, data.m_index);
  inbox.LoadRows();
  // Warm up: fonts, styles and the toolkit's caches are made once.
  for (int i = 0; i < 20; ++i) {
    OpenFirstRow(inbox);
    CloseAll(inbox);
  }
  // The toolkit keeps painted controls in a pixmap cache of bounded size; it is emptied before both
  // measurements so that only what the windows leave behind is counted.
  QPixmapCache::clear();
  malloc_trim(0);
  std::size_t before = mallinfo2().uordblks, after = before;
  for (auto _ : state) {
    for (int i = 0; i < kOpens; ++i) {
      OpenFirstRow(inbox);
      CloseAll(inbox);
    }
    QPixmapCache::clear();
    malloc_trim(0);
    after = mallinfo2().uordblks;
  }
  state.counters["heap_before_kB"] = double(before) / 1024;
  state.counters["heap_after_kB"] = double(after) / 1024;
  state.counters["top_level_widgets"] = double(QApplication::topLevelWidgets().size());
  state.counters["growth_per_open_B"] = (double(after) - double(before)) / kOpens;
}
BENCHMARK(BM_ThousandOpensAndCloses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace


BENCHMARK_MAIN();
