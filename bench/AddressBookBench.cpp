// A large address book: loading and saving it, and resolving a group of aliases against it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/RecipientResolver.h"
#include "kit/AtomicFile.h"

namespace {

// Number of book entries; the load and save benchmarks report this many items per iteration.
constexpr int kEntries = 10000;

// Entries with every tenth one carrying two lines of notes.
std::string BookFile() {
  std::string file;
  for (int i = 0; i < kEntries; ++i) {
    std::string n = std::to_string(i);
    file += "Person " + n + "\\person" + n + "@example.org\\N\\p" + n + "\r\n";
    // The literal is split after "\x01" so the hex escape stops there and the digits that follow
    // are not read into it; entries 0, 10, 20 and so on get the two note lines, 1,000 of the
    // 10,000.
    if (i % 10 == 0) file += "\x01" "33\r\nMet at the fair.\r\nCall on Mondays.\r\n";
  }
  return file;
}

class Scratch {
 public:
  Scratch() {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-bench-XXXXXX").string();
    // mkdtemp fills the six X's in the buffer in place and creates the directory; only on success
    // is the path kept.
    if (::mkdtemp(base.data())) m_path = base;
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
  }
  // Joins with a slash, so `dir / "ostr.adr"` reads like path syntax but yields a std::string.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

void BM_LoadBook(benchmark::State& state) {
  Scratch dir;
  // The file is written once, outside timing; every pass loads the same bytes.
  kit::WriteFileAtomically(dir / "ostr.adr", BookFile());
  addressing::AddressBook book;
  // ClearFirst::Yes is passed on every pass, so each timed load starts from an emptied book.
  for (auto _ : state) benchmark::DoNotOptimize(book.Load(dir / "ostr.adr", addressing::ClearFirst::Yes));
  // Items are entries: 20 iterations report 200,000.
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadBook)->Unit(benchmark::kMillisecond);

void BM_SaveBook(benchmark::State& state) {
  Scratch dir;
  kit::WriteFileAtomically(dir / "ostr.adr", BookFile());
  addressing::AddressBook book;
  // Untimed setup; each timed Save rewrites the same file it was loaded from.
  book.Load(dir / "ostr.adr", addressing::ClearFirst::Yes);
  for (auto _ : state) benchmark::DoNotOptimize(book.Save(dir / "ostr.adr"));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SaveBook)->Unit(benchmark::kMillisecond);

// A 100-member group of aliases spread over the book, as one message's To text.
void BM_ResolveGroupOfAliases(benchmark::State& state) {
  Scratch dir;
  kit::WriteFileAtomically(dir / "ostr.adr", BookFile());
  std::string groups = "!everyone\\Everyone\\N\r\n";
  // The step is 10,000 / 100 = 100, so the members are "+p0", "+p100" … "+p9900": 100 aliases
  // spread evenly over the book.
  for (int i = 0; i < kEntries; i += kEntries / 100) groups += "+p" + std::to_string(i) + "\r\n";
  kit::WriteFileAtomically(dir / "ostr.grp", groups);
  addressing::AddressBook book;
  addressing::AddressGroupManager manager;
  book.Load(dir / "ostr.adr", addressing::ClearFirst::Yes);
  manager.Load(dir / "ostr.grp", addressing::ClearFirst::Yes);
  addressing::RecipientResolver resolver(&book, &manager);
  std::size_t recipients = 0;
  for (auto _ : state) {
    // Both sets of expansion marks are cleared before each pass, so a pass does not start from the
    // marks the previous pass left.
    book.ClearExpansionMarks();
    manager.ClearExpansionMarks();
    // The callback only counts; the total grows over all passes and is kept alive after the loop.
    resolver.ResolveRecipients("everyone", [&recipients](const std::string&) { ++recipients; });
  }
  benchmark::DoNotOptimize(recipients);
  // 100 per pass, the group's member count.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ResolveGroupOfAliases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
