// The maintenance list dialogs on the offscreen platform, from nothing to the first painted page:
// an address book of 10,000 entries and a filter list of 500, both already in memory as the program
// holds them from start-up on; and Done writing the 10,000-entry book after one change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "BenchText.h"
#include "addressing/AddressBook.h"
#include "addressing/FilterManager.h"
#include "addressing/ui/AddressListForm.h"
#include "addressing/ui/FilterListForm.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kFilters = 500;

// Falls back to the offscreen platform unless one is set; the application is created once and
// never deleted, and its argc and argv are static because they must stay valid for its whole life.
QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "maintenance-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Collections {
  Collections() {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-maint-bench-XXXXXX").string();
    dir = ::mkdtemp(base.data()) ? base : std::string();
    std::mt19937 random(5);
    for (int i = 0; i < kEntries; ++i) {
      // The index appended to a random phrase keeps every name distinct.
      std::string name = bench_text::Phrase(random, 20) + " " + std::to_string(i);
      for (char& c : name)
        if (c == '\\' || c == '\n') c = ' ';
      auto entry = std::make_unique<addressing::MailAddress>(name + "\\person" + std::to_string(i) +
                                                             "@example.org\\N\\p" + std::to_string(i));
      // Entries 0, 10, 20 and so on get two lines of notes, 1,000 in all.
      if (i % 10 == 0) entry->SetNotes("met at the meeting\nphone 555-" + std::to_string(i) + "\n");
      book.Insert(std::move(entry));
    }
    for (int i = 0; i < kFilters; ++i) {
      auto filter = std::make_unique<addressing::Filter>();
      const std::string number = std::to_string(i);
      filter->description = std::string("Filter ").append(number);
      filter->alias = std::string("f").append(number);
      // Each of the 500 filters gets its own search text, numbered like its description and alias.
      filter->SetSearchText("invoice" + std::to_string(i) + "|refund");
      filters.Append(std::move(filter));
    }
  }
  ~Collections() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  // Empty when mkdtemp fails; the destructor then removes nothing.
  std::string dir;
  addressing::AddressBook book;
  addressing::FilterManager filters;
};

Collections& Data() {
  // Built once on first use and held for the whole run, as the program holds its lists in memory.
  static Collections data;
  return data;
}

template <class Form>
void OpenAndPaint(benchmark::State& state, const std::function<std::unique_ptr<Form>()>& make, int rows) {
  App();
  for (auto _ : state) {
    auto form = make();
    form->show();
    QPixmap painted = form->grab();  // lays out and paints the visible rows
    benchmark::DoNotOptimize(painted);
    // A model with fewer or more rows than the collection marks the run failed.
    if (form->List()->Model()->rowCount() != rows) state.SkipWithError("rows missing");
    // The form is destroyed when `form` goes out of scope at the end of the pass.
    form->hide();
  }
  state.counters["rows"] = rows;
}

void BM_AddressListOpens(benchmark::State& state) {
  OpenAndPaint<addressing::ui::AddressListForm>(
      state, [] { return std::make_unique<addressing::ui::AddressListForm>(nullptr, Data().book); }, kEntries);
}
BENCHMARK(BM_AddressListOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FilterListOpens(benchmark::State& state) {
  OpenAndPaint<addressing::ui::FilterListForm>(
      state,
      [] {
        return std::make_unique<addressing::ui::FilterListForm>(nullptr, Data().filters,
                                                                addressing::ui::FilterFormContext{});
      },
      kFilters);
}
BENCHMARK(BM_FilterListOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Done after a change: the backup copy and the atomic rewrite of the whole book.
void BM_AddressListDoneWritesTheBook(benchmark::State& state) {
  App();
  // Answers OK to every message box, so Done never waits for a person.
  class Yes final : public kit::DialogService {
    int MessageBox(const kit::MessageBoxRequest&) override { return kit::MBID_OK; }
    void Alarm(kit::AlarmType) override {}
  } yes;
  kit::SetDialogService(&yes);
  const std::string file = Data().dir + "/ostr.adr";
  for (auto _ : state) {
    state.PauseTiming();
    // The form, the deletion and the re-insertion are untimed; only Done below is measured.
    addressing::ui::AddressListForm form(nullptr, Data().book, file);
    form.show();
    // A deletion marks the list changed; the entry goes back in, so every pass writes 10,000.
    std::string line = Data().book.At(0)->EntryLine();
    form.List()->SelectOnly(0);
    form.DeleteSelected();
    // Putting the saved line back brings the book to 10,000 again for the next pass.
    Data().book.Insert(std::make_unique<addressing::MailAddress>(line));
    state.ResumeTiming();
    form.Done();
    // A form still shown, or a count other than 10,000, means the book was not written.
    if (!form.isHidden() || Data().book.Count() != std::size_t(kEntries)) state.SkipWithError("not written");
  }
  // Unregistered so no later code reaches this stack object after the function returns.
  kit::SetDialogService(nullptr);
}
BENCHMARK(BM_AddressListDoneWritesTheBook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
