#pragma once
// One spelling check run over lines of text: each unknown word is put to the "Suggested Spellings"
// dialog, which the caller stands in for with a callback. The ignore list and the word counter live
// as long as the run.
#include <functional>
#include <set>
#include <string>

#include "spelling/SpellDictionary.h"

namespace spelling {

enum class SpellingAction { Replace, IgnorePass, Skip, AddToDictionary, Cancel };

struct SpellingAnswer {
  SpellingAction action = SpellingAction::Skip;
  std::string replacement;  // the "Replace with:" text, for Replace
};

// Called with the word as written and the suggestions for it.
using SpellingDialog = std::function<SpellingAnswer(const std::string& word, const Suggestions& suggestions)>;

inline constexpr int kLineUnchanged = 0;
inline constexpr int kLineChanged = 1;
inline constexpr int kCheckCancelled = -1;

class SpellCheckRun {
 public:
  SpellCheckRun(SpellDictionary& dictionary, SpellingDialog dialog)
      : m_dictionary(dictionary), m_dialog(std::move(dialog)) {}

  // Checks one line, changing it in place when the user replaces words. Returns kLineChanged,
  // kLineUnchanged, or kCheckCancelled (replacements made before cancelling stay).
  int CheckLine(std::string& line);

  long WordsChecked() const { return m_wordsChecked; }

 private:
  SpellDictionary& m_dictionary;
  SpellingDialog m_dialog;
  std::set<std::string> m_ignored;
  long m_wordsChecked = 0;
};

}  // namespace spelling
