// Hostile mail in the reading view: the bounding pass over cleaned HTML is linear (time per input
// doubling ≈ 2×), and the view shows the cases (nested tables, unclosed formatting, an
// endless word) in a fraction of a second, beside the toolkit given the same text unbounded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <string>

#include "compose/LongWords.h"
#include "compose/ShownHtml.h"
#include "compose/ui/MessageReadingView.h"
#include "mime/MimeMessage.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "shown-html-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

enum Shape { kTables, kUnclosedBold, kWord, kStrayLt };
std::string Hostile(Shape shape, std::size_t n) {
  switch (shape) {
    case kTables: return Repeat("<table><tr><td>", n) + "deep" + Repeat("</td></tr></table>", n);
    case kUnclosedBold: return Repeat("<b>", n) + "bold";
    case kWord: return "<p>" + std::string(n, 'w') + "</p>";
    case kStrayLt: return Repeat("<", n) + ">";
  }
  return {};
}

void BM_ShownHtml(benchmark::State& state) {
  const std::string html = Hostile(Shape(state.range(0)), std::size_t(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(compose::ShownHtml(html));
  state.SetComplexityN(state.range(1));
  state.SetBytesProcessed(std::int64_t(state.iterations() * html.size()));
}
BENCHMARK(BM_ShownHtml)->ArgsProduct({{kTables, kUnclosedBold, kWord, kStrayLt}, {20000, 40000, 80000, 160000}});

void ShowAll(QTextBrowser& browser) {
  QApplication::processEvents();
  browser.verticalScrollBar()->setValue(browser.verticalScrollBar()->maximum());
  (void)browser.grab();
}

// The reading view's Show of a whole message, as a message window does it.
void BM_ReadingViewShows(benchmark::State& state) {
  App();
  const auto shape = Shape(state.range(0));
  const std::size_t n = std::size_t(state.range(1));
  const std::string body = shape == kWord ? std::string(n, 'w') : Hostile(shape, n);
  const std::string type = shape == kWord ? "text/plain" : "text/html";
  const mime::MimeMessage message = mime::MimeMessage::Parse(
      "From: a@example.org\nMIME-Version: 1.0\nContent-Type: " + type + "; charset=UTF-8\n\n" + body + "\n");
  compose::ui::MessageReadingView view(nullptr);
  view.resize(700, 500);
  view.show();
  for (auto _ : state) {
    view.Show(&message);
    ShowAll(*view.Body());
  }
}
BENCHMARK(BM_ReadingViewShows)
    ->Args({kTables, 20})
    ->Args({kTables, 22})
    ->Args({kUnclosedBold, 20000})
    ->Args({kWord, 300000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The toolkit given the text unbounded, at sizes it still finishes: the "before" of the same run.
void BM_ToolkitUnbounded(benchmark::State& state) {
  App();
  const auto shape = Shape(state.range(0));
  const std::size_t n = std::size_t(state.range(1));
  QTextBrowser browser;
  browser.resize(700, 500);
  browser.show();
  for (auto _ : state) {
    if (shape == kWord)
      browser.setPlainText(QString(qsizetype(n), u'w'));
    else
      browser.setHtml(QString::fromStdString(Hostile(shape, n)));
    ShowAll(browser);
  }
}
BENCHMARK(BM_ToolkitUnbounded)
    ->Args({kTables, 12})
    ->Args({kTables, 14})
    ->Args({kUnclosedBold, 5000})
    ->Args({kWord, 30000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
