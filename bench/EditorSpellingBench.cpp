// The spelling checker in the editor window on the offscreen platform: a check over 100 KB of known
// English prose with the first unknown word at its very end, from the command to the moment the
// "Suggested Spellings" dialog is shown. Beside it, in the same run, the check of the same lines
// without a window, which is the least the window can cost.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "editor/EditorCommands.h"
#include "editor/ui/Editor.h"
#include "editor/ui/MleWindow.h"
#include "spelling/SpellCheckRun.h"
#include "spelling/SpellDictionary.h"
#include "spelling/ui/SpellingDlg.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ostr-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// About 100 KB of lines whose every word the dictionary knows, then one line with a typo.
std::string KnownProse(spelling::SpellDictionary& dictionary) {
  std::ifstream in("/usr/share/common-licenses/GPL-3");
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> known;
  std::istringstream lines(all.str());
  for (std::string line; std::getline(lines, line);) {
    bool unknown = false;
    spelling::SpellCheckRun probe(dictionary, [&](const std::string&, const spelling::Suggestions&) {
      unknown = true;
      return spelling::SpellingAnswer{spelling::SpellingAction::Cancel, {}};
    });
    std::string copy = line;
    probe.CheckLine(copy);
    if (!unknown) known.push_back(line);
  }
  if (known.empty()) known.push_back("The quick brown fox jumps over the lazy dog.");
  std::string text;
  for (std::size_t i = 0; text.size() < 100 * 1024; ++i) text += known[i % known.size()] + "\n";
  return text + "Thhe end.\n";
}

// Shows the time from the command to the dialog, then cancels the run there.
class DialogWatch final : public QObject {
 public:
  QElapsedTimer clock;
  double shownAfter = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shownAfter < 0) {
      if (auto* dialog = dynamic_cast<spelling::ui::SpellingDlg*>(watched)) {
        shownAfter = double(clock.nsecsElapsed()) / 1e9;
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
      }
    }
    return false;
  }
};

void BM_EditorCheck_100KB_FirstDialogShown(benchmark::State& state) {
  App();
  spelling::SpellDictionary dictionary;
  if (dictionary.OpenFile(OSTR_DATA_DIR "/OSTDICT.BIN") != 0) return state.SkipWithError("no OSTDICT.BIN");
  const std::string text = KnownProse(dictionary);
  dictionary.Close();
  ::setenv("OSTDATA", OSTR_DATA_DIR, 1);
  ::unsetenv("OSEDATA");
  auto* editor = new editor::ui::Editor(0);
  editor->resize(760, 460);
  editor->Pane()->SetText(text);
  QApplication::processEvents();
  DialogWatch watch;
  qApp->installEventFilter(&watch);
  for (auto _ : state) {
    editor->Pane()->moveCursor(QTextCursor::Start);
    watch.shownAfter = -1;
    watch.clock.start();
    editor->OnCommand(editor::ED_SPELL_FILE);
    if (watch.shownAfter < 0) {
      state.SkipWithError("no dialog was shown");
      break;
    }
    state.SetIterationTime(watch.shownAfter);
  }
  qApp->removeEventFilter(&watch);
  state.counters["bytes"] = double(text.size());
  editor->Pane()->SetModified(false);
  delete editor;
}
BENCHMARK(BM_EditorCheck_100KB_FirstDialogShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same lines checked without a window: opening the word lists and checking up to the typo.
void BM_CoreCheck_100KB_UpToTheTypo(benchmark::State& state) {
  spelling::SpellDictionary probe;
  if (probe.OpenFile(OSTR_DATA_DIR "/OSTDICT.BIN") != 0) return state.SkipWithError("no OSTDICT.BIN");
  std::vector<std::string> lines;
  std::istringstream in(KnownProse(probe));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (auto _ : state) {
    spelling::SpellDictionary dictionary;
    dictionary.OpenFile(OSTR_DATA_DIR "/OSTDICT.BIN");
    spelling::SpellCheckRun run(dictionary, [](const std::string&, const spelling::Suggestions&) {
      return spelling::SpellingAnswer{spelling::SpellingAction::Cancel, {}};
    });
    for (auto line : lines)
      if (run.CheckLine(line) == spelling::kCheckCancelled) break;
    benchmark::DoNotOptimize(run.WordsChecked());
  }
}
BENCHMARK(BM_CoreCheck_100KB_UpToTheTypo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
