// Spelling and thesaurus look-ups against the dictionaries the build makes from the real word list
// and thesaurus, over about 100 KB of English prose.
#include <benchmark/benchmark.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "spelling/SpellCheckRun.h"
#include "spelling/SpellDictionary.h"
#include "spelling/Thesaurus.h"

namespace {

std::string EnglishText() {
  std::ifstream in("/usr/share/common-licenses/GPL-3");
  std::stringstream prose;
  prose << in.rdbuf();
  std::string piece = prose.str();
  // If the file is missing or empty, one fixed sentence is repeated instead.
  if (piece.empty()) piece = "The quick brown fox jumps over the lazy dog while the mail is being checked.\n";
  std::string text;
  while (text.size() < 100 * 1024) text += piece;
  return text;
}

// Splits the text into upper-cased words. For example, "don't go" yields "DON'T", and "GO" is
// dropped as shorter than three letters.
std::vector<std::string> UpperWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The appended blank ends the last word, so a word at the very end is still pushed.
  for (char c : text + " ") {
    // An apostrophe is kept only inside a word. A leading one is treated as a separator.
    if (std::isalpha(static_cast<unsigned char>(c)) || (c == '\'' && !word.empty())) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      if (word.size() >= 3) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// One dictionary is shared by two benchmarks. A failed open is simply tried again on the next
// call.
spelling::SpellDictionary& Dictionary() {
  static spelling::SpellDictionary dictionary;
  if (!dictionary.IsOpen()) dictionary.OpenFile(OSTR_DATA_DIR "/OSTDICT.BIN");
  return dictionary;
}

void BM_IsMisspelled_100KB(benchmark::State& state) {
  auto& dictionary = Dictionary();
  if (!dictionary.IsOpen()) return state.SkipWithError("no OSTDICT.BIN");
  // Words are extracted before the loop, so only the lookups are timed.
  const auto words = UpperWords(EnglishText());
  for (auto _ : state) {
    long unknown = 0;
    // The results are summed and passed to DoNotOptimize, so the compiler cannot drop the lookups.
    for (const auto& word : words) unknown += dictionary.IsMisspelled(word);
    benchmark::DoNotOptimize(unknown);
  }
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_IsMisspelled_100KB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole check run of a long message: open the dictionary, check line by line with a dialog that
// skips every unknown word.
void BM_CheckRun_100KB(benchmark::State& state) {
  std::vector<std::string> lines;
  std::istringstream in(EnglishText());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (auto _ : state) {
    // The dictionary is opened inside the loop, so the cost of opening it is part of each timed
    // run. A nonzero result from OpenFile means failure.
    spelling::SpellDictionary dictionary;
    if (dictionary.OpenFile(OSTR_DATA_DIR "/OSTDICT.BIN") != 0) return state.SkipWithError("no OSTDICT.BIN");
    // The callback answers Skip to every unknown word, so the run goes through to the last line.
    spelling::SpellCheckRun run(dictionary, [](const std::string&, const spelling::Suggestions&) {
      return spelling::SpellingAnswer{spelling::SpellingAction::Skip, {}};
    });
    // The loop variable is a copy, so nothing CheckLine does to it reaches lines for the next
    // iteration.
    for (auto line : lines) run.CheckLine(line);
    benchmark::DoNotOptimize(run.WordsChecked());
  }
}
BENCHMARK(BM_CheckRun_100KB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Suggest_100Words(benchmark::State& state) {
  auto& dictionary = Dictionary();
  if (!dictionary.IsOpen()) return state.SkipWithError("no OSTDICT.BIN");
  const std::vector<std::string> typos = {"RECIEVE",  "SEPERATE",   "ACCOMODATE", "BELEIVE",   "DEFINATELY",
                                          "TOMMOROW", "OCCURED",    "GOVERMENT",  "WIERD",     "ADRESS",
                                          "BEGINING", "CALENDER",   "CONCENSUS",  "EXISTANCE", "FOREIGHN",
                                          "GAURD",    "HAPPENDED",  "INDEPENDANT", "LIASON",   "MESSAGGE"};
  std::vector<std::string> words;
  while (words.size() < 100) words.insert(words.end(), typos.begin(), typos.end());
  words.resize(100);
  for (auto _ : state)
    for (const auto& word : words) benchmark::DoNotOptimize(dictionary.Suggest(word));
}
BENCHMARK(BM_Suggest_100Words)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindEntry_100Words(benchmark::State& state) {
  spelling::Thesaurus thesaurus;
  if (thesaurus.OpenFile(OSTR_DATA_DIR "/OSTTHSRS.BIN") != 0) return state.SkipWithError("no OSTTHSRS.BIN");
  const std::vector<std::string> common = {"big",   "happy", "quick", "house", "write", "zero",  "able",  "letter",
                                           "mail",  "send",  "read",  "small", "good",  "bad",   "fast",  "slow",
                                           "start", "end",   "open",  "close", "begin", "power", "water", "light",
                                           "dark"};
  std::vector<std::string> words;
  while (words.size() < 100) words.insert(words.end(), common.begin(), common.end());
  words.resize(100);
  for (auto _ : state)
    for (const auto& word : words) benchmark::DoNotOptimize(thesaurus.FindEntry(word));
}
BENCHMARK(BM_FindEntry_100Words)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
