/*
 * Tests the line-by-line spelling pass. Each SpellCheckRun pairs a dictionary, opened from a small
 * temporary word list, with a callback that a scripted dialog answers in order. Each test feeds a
 * line to CheckLine and checks three things: the return code, the line as rewritten in place, and
 * which words reached the dialog. Ignoring a word lasts only for its run, while an added word goes
 * to the user list beside the dictionary, where later runs find it.
 */
#include "spelling/SpellCheckRun.h"

#include <gtest/gtest.h>

#include <deque>

#include "spelling/Capitals.h"
#include "spelling/WordListFormat.h"
#include "support/TempDir.h"

namespace {

using spelling::SpellCheckRun;
using spelling::SpellingAction;
using spelling::SpellingAnswer;
using testing_support::TempDir;

// Stands in for the "Suggested Spellings" dialog: answers from a script and records each word asked.
struct ScriptedSpellingDialog {
  std::deque<SpellingAnswer> answers;
  std::vector<std::string> asked;
  std::vector<spelling::Suggestions> offered;

  // The callback captures this, so the dialog must outlive every run built from it. Once the
  // script is used up, each further word gets a default-constructed SpellingAnswer.
  spelling::SpellingDialog Callback() {
    return [this](const std::string& word, const spelling::Suggestions& suggestions) {
      asked.push_back(word);
      offered.push_back(suggestions);
      if (answers.empty()) return SpellingAnswer{};
      SpellingAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
};

class CheckLine : public testing::Test {
 protected:
  void SetUp() override {
    m_dir.Write("OSTDICT.BIN", spelling::BuildMainWordList({"the", "then", "quick", "brown", "fox", "isn't", "tea",
                                                            "ten", "tech", "mails"}));
    // OpenFile returns 0 on success. The add test later reads OSTUSER.BIN from this same
    // directory.
    ASSERT_EQ(m_dictionary.OpenFile(m_dir / "OSTDICT.BIN"), 0);
  }
  TempDir m_dir;
  spelling::SpellDictionary m_dictionary;
  ScriptedSpellingDialog m_dialog;
};

TEST_F(CheckLine, ReplacementTakesOnTheCapitalsOfTheWord) {
  SpellCheckRun run(m_dictionary, m_dialog.Callback());
  m_dialog.answers = {{SpellingAction::Replace, "THE"}, {SpellingAction::Replace, "THE"},
                      {SpellingAction::Replace, "THE"}};
  std::string line = "Teh quick, TEH brown teh fox.";
  // Each misspelling is asked about separately even though all three are the same word in another
  // case, and each answer keeps that word's own capitals.
  EXPECT_EQ(run.CheckLine(line), spelling::kLineChanged);
  EXPECT_EQ(line, "The quick, THE brown the fox.");
  EXPECT_EQ(m_dialog.asked, (std::vector<std::string>{"Teh", "TEH", "teh"}));
  // Six words: Teh, quick, TEH, brown, teh, fox. The comma and full stop are not counted as words.
  EXPECT_EQ(run.WordsChecked(), 6);
}

TEST_F(CheckLine, WordsThatAreNeverReported) {
  SpellCheckRun run(m_dictionary, m_dialog.Callback());
  // Lines not reported: a quoted line starting "> ", words of one or two letters, ordinals, known
  // words including a contraction, an empty line, and a 33-letter word.
  for (std::string line : std::vector<std::string>{"> Teh quoted line", "a an xq 1st 42nd 3rd", "the fox isn't brown", "",
                           std::string(33, 'x') + " quick"}) {
    EXPECT_EQ(run.CheckLine(line), spelling::kLineUnchanged) << line;
  }
  EXPECT_TRUE(m_dialog.asked.empty());
}

TEST_F(CheckLine, IgnoreLastsForTheRunAndAddLastsForGood) {
  {
    SpellCheckRun run(m_dictionary, m_dialog.Callback());
    m_dialog.answers = {{SpellingAction::IgnorePass, ""}, {SpellingAction::AddToDictionary, ""}};
    std::string line = "Ostrail mails Zorblax. OSTRAIL zorblax ostrail";
    EXPECT_EQ(run.CheckLine(line), spelling::kLineUnchanged);
    EXPECT_EQ(m_dialog.asked, (std::vector<std::string>{"Ostrail", "Zorblax"}));
  }
  // The added word is stored in capitals, one per line; the ignored word leaves nothing in the
  // file.
  EXPECT_EQ(m_dir.Read("OSTUSER.BIN"), "ZORBLAX\n");
  m_dialog.asked.clear();
  SpellCheckRun next(m_dictionary, m_dialog.Callback());
  std::string line = "ostrail zorblax";
  next.CheckLine(line);
  // The ignore did not carry into the new run, so ostrail is asked again, now with the default
  // answer. Zorblax is found in the user list and is not asked.
  EXPECT_EQ(m_dialog.asked, (std::vector<std::string>{"ostrail"}));
}

TEST_F(CheckLine, CancelStopsAndKeepsEarlierReplacements) {
  SpellCheckRun run(m_dictionary, m_dialog.Callback());
  m_dialog.answers = {{SpellingAction::Replace, "fox"}, {SpellingAction::Cancel, ""}};
  std::string line = "quick foks jumpd over";
  // "foks" is replaced, then the Cancel answer to "jumpd" stops the line at once, so "over" is
  // never checked.
  EXPECT_EQ(run.CheckLine(line), spelling::kCheckCancelled);
  EXPECT_EQ(line, "quick fox jumpd over");
  EXPECT_EQ(m_dialog.asked.size(), 2u);
}

TEST(MatchCapitals, Table) {
  struct Case {
    const char* replacement;
    const char* original;
    const char* result;
  };
  // The result follows the original's pattern: one leading capital gives "The" and "Large", all
  // capitals give "THE", all lower case gives "the", whatever the case of the replacement.
  for (const auto& c : std::vector<Case>{{"THE", "Teh", "The"}, {"THE", "TEH", "THE"}, {"THE", "teh", "the"},
                                         {"LARGE", "Big", "Large"}, {"LARGE", "BIG", "LARGE"},
                                         {"well-known", "Famous", "Well-known"}})
    EXPECT_EQ(spelling::MatchCapitals(c.replacement, c.original), c.result) << c.original;
}

}  // namespace
