/*
 * Tests SpellDictionary against main word lists built in a temporary directory by
 * BuildMainWordList. It checks how ShapeWord normalises a word and how SuggestionScore scores a
 * pair of words. It also checks lookup and suggestions in a small list, the sorted user list that
 * AddWord keeps in OSTUSER.BIN beside the main list, and the order in which Open searches its data
 * directories. Damaged lists must still open or fail without reading past their end. The last
 * tests use the list the build generates and are skipped when that file is absent.
 */
#include "spelling/SpellDictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "spelling/WordListFormat.h"
#include "support/TempDir.h"

namespace {

using spelling::BuildMainWordList;
using spelling::ShapeWord;
using spelling::SpellDictionary;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

// The list mixes lower case, an apostrophe, a capitalised name, two- and three-letter words, and
// three words the list cannot store: a non-ASCII letter, a hyphen and a digit.
const std::vector<std::string> kWords = {
    "aardvark", "abacus", "abandon", "abandoned", "abandoning", "abandons", "able", "about", "zygote", "zyzzyva",
    "isn't",    "Monday", "the",     "then",      "there",      "therefore", "these", "receive", "zz", "ox",
    "zzz",      "qi",     "Ägypten", "x-ray",     "cafe2",      "thermometer", "thermos", "bathe", "breathe"};

class SmallDictionary : public testing::Test {
 protected:
  void SetUp() override {
    m_dir.Write("OSTDICT.BIN", BuildMainWordList(kWords));
    ASSERT_EQ(m_dictionary.OpenFile(m_dir / "OSTDICT.BIN"), 0);
  }
  TempDir m_dir;
  SpellDictionary m_dictionary;
};

TEST(ShapeWord, Table) {
  struct Case {
    const char* word;
    const char* shaped;
  };
  const std::vector<Case> cases = {
      {"HELLO", "HELLO"},     {"ISN'T", "ISN'T"},       {"HELLO,", "HELLO"},     {"ABC123", "ABC123"},
      {"1ST", ""},            {"A1B", ""},              {"'TIS", ""},            {"123", ""},
      {"HEllo", "HE"},        {"", ""},                 {"A", "A"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
  };
  // Shaping keeps capitals and apostrophes and drops trailing punctuation. It stops at the first
  // lower-case letter ("HEllo" gives "HE") and caps the length at 30, so the 34-letter case keeps
  // A to Z plus ABCD. A word that starts with a digit or apostrophe, or has a digit followed by a
  // letter, shapes to empty.
  for (const auto& c : cases) EXPECT_EQ(ShapeWord(c.word), c.shaped) << c.word;
}

TEST(SuggestionScore, CountsCommonCharactersWhenTheEndingsAgree) {
  EXPECT_EQ(spelling::SuggestionScore("THE", "TEH"), 0);             // endings HE / EH differ
  // RECIEVE scores 13 for shared character pairs plus 5 for letters in the same place.
  EXPECT_EQ(spelling::SuggestionScore("RECEIVE", "RECIEVE"), 13 + 5);  // pairs, then same positions
  EXPECT_EQ(spelling::SuggestionScore("AB", "CD"), 0 + 0);            // both end in "SS"
}

TEST_F(SmallDictionary, FindsEveryWordItWasBuiltFrom) {
  for (std::string word : kWords) {
    for (auto& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "ÄGYPTEN" || word == "X-RAY" || word == "CAFE2") continue;  // not storable
    // The lookup takes capitals, as ShapeWord produces them, so each word is upper-cased first.
    EXPECT_FALSE(m_dictionary.IsMisspelled(word)) << word;
  }
}

TEST_F(SmallDictionary, ReportsUnknownWordsButNeverShortOnes) {
  struct Case {
    const char* word;
    bool misspelled;
  };
  const std::vector<Case> cases = {
      {"ABANDONS", false}, {"ABANDONZ", true}, {"ABANDO", true},  {"AARDVARKS", true}, {"THEREFOR", true},
      {"ZYZZYVAS", true},  {"ISNT", true},     {"ISN'T", false},  {"XX", false},       {"Q", false},
      {"1ST", false},      {"42ND", false},    {"CAFE2", true},   {"THE,", false},     {"MONDAY", false},
  };
  // Prefixes and plurals of known words are reported, and so are "ISNT" and the unstorable
  // "CAFE2". Words of one or two letters, ordinals and a trailing comma are not.
  for (const auto& c : cases) EXPECT_EQ(m_dictionary.IsMisspelled(c.word), c.misspelled) << c.word;
}

TEST_F(SmallDictionary, SuggestsWordsOfTheSamePrefixAndEnding) {
  auto table = m_dictionary.Suggest("THERMOMITER");
  EXPECT_EQ(table.words[0], "THERMOMETER");
  EXPECT_GT(table.scores[0], 0);
  // Too short to get suggestions: the first slot stays empty. With QQQQ, every slot of the table
  // stays empty.
  EXPECT_EQ(m_dictionary.Suggest("TH").words[0], "");
  for (const auto& word : m_dictionary.Suggest("QQQQ").words) EXPECT_EQ(word, "");
}

TEST_F(SmallDictionary, AddWordKeepsTheUserListSorted) {
  EXPECT_TRUE(m_dictionary.IsMisspelled("OSTRAIL"));
  EXPECT_EQ(m_dictionary.AddWord("OSTRAIL"), 0);
  EXPECT_EQ(m_dictionary.AddWord("ZULU"), 0);         // after every word
  EXPECT_EQ(m_dictionary.AddWord("BRAVO"), 0);        // before every word
  EXPECT_EQ(m_dictionary.AddWord("MIKE'S"), 0);       // in the middle
  EXPECT_EQ(m_dictionary.AddWord("OSTRAIL"), 0);      // already there: not twice
  EXPECT_EQ(m_dictionary.AddWord("1ABC"), -1);
  // Words are stored in capitals, one per line, sorted, without a duplicate. The rejected "1ABC"
  // is not written.
  EXPECT_EQ(m_dir.Read("OSTUSER.BIN"), "BRAVO\nMIKE'S\nOSTRAIL\nZULU\n");
  EXPECT_FALSE(m_dictionary.IsMisspelled("OSTRAIL"));
  EXPECT_FALSE(m_dictionary.IsMisspelled("ZULU"));

  // Read back the next time, in whatever case and line ends it was written.
  m_dir.Write("OSTUSER.BIN", "alpha\r\nKilo\nzulu");
  SpellDictionary again;
  ASSERT_EQ(again.OpenFile(m_dir / "OSTDICT.BIN"), 0);
  EXPECT_FALSE(again.IsMisspelled("KILO"));
  EXPECT_FALSE(again.IsMisspelled("ZULU"));
  EXPECT_TRUE(again.IsMisspelled("OSTRAIL"));
  EXPECT_EQ(again.AddWord("LIMA"), 0);
  // The next AddWord writes back the whole list, sorted and in capitals.
  EXPECT_EQ(m_dir.Read("OSTUSER.BIN"), "ALPHA\nKILO\nLIMA\nZULU\n");
}

TEST_F(SmallDictionary, FindsEveryWordOfAUserListOutOfOrder) {
  // Edited by hand or copied together from two lists.
  m_dir.Write("OSTUSER.BIN", "ZULU\nkilo\nALPHA\nMIKE\n");
  SpellDictionary dictionary;
  ASSERT_EQ(dictionary.OpenFile(m_dir / "OSTDICT.BIN"), 0);
  // Every word is found although the file is not sorted. The add below writes the file back in
  // sorted order.
  for (const char* word : {"ALPHA", "KILO", "MIKE", "ZULU"}) EXPECT_FALSE(dictionary.IsMisspelled(word)) << word;
  EXPECT_TRUE(dictionary.IsMisspelled("LIMA"));
  EXPECT_EQ(dictionary.AddWord("LIMA"), 0);
  EXPECT_EQ(m_dir.Read("OSTUSER.BIN"), "ALPHA\nKILO\nLIMA\nMIKE\nZULU\n");
}

TEST(SpellDictionaryOpen, SearchesTheDataDirectoriesInOrder) {
  TempDir dir;
  const std::string list = BuildMainWordList({"alpha"});
  dir.WriteAll({{"env/OSTDICT.BIN", list}, {"start/OSTDICT.BIN", BuildMainWordList({"bravo"})},
                {"cwd/sub/x", ""}, {"cwd/OSTDICT.BIN.not", ""}});
  // cwd/sub/x only creates the directory to run in. The file named OSTDICT.BIN.not shows that only
  // the exact name counts.
  WorkingDirectory cwd(dir / "cwd/sub");
  ::unsetenv("OSEDATA");
  ::setenv("OSTDATA", (dir / "env").c_str(), 1);
  SpellDictionary dictionary;
  ASSERT_EQ(dictionary.Open(dir / "start"), 0);
  EXPECT_FALSE(dictionary.IsMisspelled("ALPHA"));
  // With OSEDATA unset, the OSTDATA directory is tried before the start directory, and the user
  // list path follows the directory where the list was found.
  EXPECT_EQ(dictionary.UserListPath(), dir / "env/OSTUSER.BIN");

  ::setenv("OSEDATA", (dir / "nowhere").c_str(), 1);  // OSEDATA wins over OSTDATA even when empty of files
  ASSERT_EQ(dictionary.Open(dir / "start"), 0);
  EXPECT_FALSE(dictionary.IsMisspelled("BRAVO"));

  // OSEDATA still points to an empty directory, neither "none" nor the parent of the working
  // directory holds a list yet, and the failed open returns -1.
  ASSERT_EQ(dictionary.Open(dir / "none"), -1);
  dir.Write("cwd/OSTDICT.BIN", list);  // the parent of the current directory
  ASSERT_EQ(dictionary.Open(""), 0);
  // The fallback path is relative to the working directory.
  EXPECT_EQ(dictionary.UserListPath(), "../OSTUSER.BIN");
  ::unsetenv("OSEDATA");
  ::unsetenv("OSTDATA");
}

TEST(SpellDictionaryOpen, DamagedListsNeverReadPastTheirEnd) {
  TempDir dir;
  std::string list = BuildMainWordList(kWords);
  dir.Write("short.BIN", list.substr(0, 100));
  SpellDictionary dictionary;
  // 100 bytes are too few for a list, so opening fails with -1.
  EXPECT_EQ(dictionary.OpenFile(dir / "short.BIN"), -1);
  EXPECT_FALSE(dictionary.IsMisspelled("ABLE"));  // not open: nothing is reported

  std::string damaged = list.substr(0, list.size() - 20);
  for (std::size_t i = 0; i < 4; ++i) damaged[4 * 5 + i] = '\xff';         // a start past the end
  for (std::size_t i = 0; i < 4; ++i) damaged[2704 + 4 * 30 + i] = '\x7f';  // a huge count
  dir.Write("damaged.BIN", damaged);
  ASSERT_EQ(dictionary.OpenFile(dir / "damaged.BIN"), 0);
  // These calls have no expectations: passing means each lookup and suggestion returns although
  // the damaged entries point past the shortened file.
  for (const char* word : {"ABLE", "BATHE", "ZYGOTE", "ZYZZYVA", "ZZZ"}) {
    dictionary.IsMisspelled(word);
    dictionary.Suggest(word);
  }

  // The words of "TH" start where those of "AB" do: they are not offered as words beginning "TH".
  std::string crossed = list;
  // Offsets into the table count four bytes per entry, indexed by first letter times 26 plus
  // second letter, counting from 0: AB is 0*26+1 and TH is 19*26+7.
  const std::size_t ab = 1, th = 19 * 26 + 7;
  for (std::size_t i = 0; i < 4; ++i) crossed[4 * th + i] = crossed[4 * ab + i];
  dir.Write("crossed.BIN", crossed);
  ASSERT_EQ(dictionary.OpenFile(dir / "crossed.BIN"), 0);
  for (const std::string& suggested : dictionary.Suggest("THERMOSS").words)
    EXPECT_TRUE(suggested.empty() || suggested.starts_with("TH")) << suggested;
  // THERMOS is now looked up among the AB words and not found, while ABACUS still is.
  EXPECT_TRUE(dictionary.IsMisspelled("THERMOS"));
  EXPECT_FALSE(dictionary.IsMisspelled("ABACUS"));
}

// The list the build makes from the real word list.
class RealDictionary : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = OSTR_DATA_DIR "/OSTDICT.BIN";
    // OSTR_DATA_DIR is given by the build. The test is skipped, not failed, when the list has not
    // been generated.
    if (m_dictionary.OpenFile(path) != 0) GTEST_SKIP() << "no generated " << path;
  }
  SpellDictionary m_dictionary;
};

TEST_F(RealDictionary, KnowsEnglishAndSuggestsForCommonMisspellings) {
  for (const char* word : {"THE", "QUICK", "BROWN", "FOXES", "JUMPED", "ISN'T", "DOESN'T", "ACCOMMODATE",
                           "RECEIVE", "MESSAGES", "ATTACHMENT", "WEDNESDAY"})
    EXPECT_FALSE(m_dictionary.IsMisspelled(word)) << word;
  struct Case {
    const char* typed;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{{"GOVERMENT", "GOVERNMENT"}, {"SEPERATE", "SEPARATE"}, {"OCCURED", "OCCURRED"},
                                         {"ACCOMODATE", "ACCOMMODATE"}, {"BELEIVE", "BELIEVE"},
                                         {"DEFINATELY", "DEFINITELY"}, {"TOMMOROW", "TOMORROW"}}) {
    EXPECT_TRUE(m_dictionary.IsMisspelled(c.typed)) << c.typed;
    auto table = m_dictionary.Suggest(c.typed);
    // The expected word only has to appear somewhere in the table, not first.
    EXPECT_NE(std::find(table.words.begin(), table.words.end(), c.expected), table.words.end()) << c.typed;
  }
}

}  // namespace
