// The text pane with the texts that are hard for a plain-text editor: one line of a megabyte (laid
// out as one paragraph), with and without word wrap, and a 10 MB message of ordinary lines; each
// from nothing to the painted pane with its cursor moved to the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "editor/ui/MleWindow.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "text-pane-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string MegabyteLine() {
  std::string line;
  while (line.size() < (1u << 20)) line += "word" + std::to_string(line.size() % 9973) + ' ';
  return line;
}

std::string TenMegabyteMessage() {
  std::string text = "From: someone@example.org\nSubject: a long one\n\n";
  while (text.size() < 10u << 20)
    text += "Several people can share one installation, each with a profile of its own.\n";
  return text;
}

void ShowToTheEnd(const std::string& bytes, bool wrap) {
  editor::ui::MleWindow pane;
  pane.resize(640, 480);
  pane.SetWordWrap(wrap);
  pane.SetReadOnly(true);
  pane.show();
  pane.SetText(bytes);
  QApplication::processEvents();
  pane.moveCursor(QTextCursor::End);
  pane.repaint();
  QApplication::processEvents();
  benchmark::DoNotOptimize(pane.CursorLine());
}

void BM_TextPane_MegabyteLine(benchmark::State& state) {
  App();
  const std::string line = MegabyteLine();
  for (auto _ : state) ShowToTheEnd(line, state.range(0) != 0);
}
BENCHMARK(BM_TextPane_MegabyteLine)->ArgName("wrap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextPane_TenMegabyteMessage(benchmark::State& state) {
  App();
  const std::string text = TenMegabyteMessage();
  for (auto _ : state) ShowToTheEnd(text, state.range(0) != 0);
}
BENCHMARK(BM_TextPane_TenMegabyteMessage)->ArgName("wrap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
