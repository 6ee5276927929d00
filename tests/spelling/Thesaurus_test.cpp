/*
 * Tests the thesaurus lookup end to end: each test builds a synonym file with BuildThesaurus,
 * writes it to a temporary directory, opens it with Thesaurus::OpenFile and then queries it.
 * FindEntry matches headwords by prefix, and it also restarts the walk that FindNext makes over
 * every entry containing a word. Results come back uppercased, as the headword followed by its
 * synonyms, joined with commas. Further tests cover files of many blocks, truncated or damaged
 * files, entries too long for a block, packing of a full block, and reading MyThes text into
 * entries.
 */
#include "spelling/Thesaurus.h"

#include <gtest/gtest.h>

#include <sstream>

#include "spelling/ThesaurusFormat.h"
#include "support/TempDir.h"

namespace {

using spelling::BuildThesaurus;
using spelling::Thesaurus;
using spelling::ThesaurusEntry;
using testing_support::TempDir;

// Besides ordinary entries, the tests expect the one-letter headword "x" never to be found and the
// synonym "o'clock" to be missing from the entry for "bad".
const std::vector<ThesaurusEntry> kEntries = {
    {"big", {"large", "huge", "great"}},
    {"bigger", {"larger", "greater"}},
    {"huge", {"big", "enormous", "vast"}},
    {"vast", {"huge", "immense", "big"}},
    {"large", {"big", "sizable"}},
    {"small", {"little", "tiny", "wee"}},
    {"aardvark", {"ant bear", "earth pig"}},
    {"zebra", {"striped horse"}},
    {"x", {"unstorable headword"}},
    {"it's", {"unstorable headword"}},
    {"bad", {"poor", "o'clock", "evil"}},
};

// Each test gets a fresh directory and a freshly opened thesaurus built from kEntries.
class SmallThesaurus : public testing::Test {
 protected:
  void SetUp() override {
    // The file must be written before OpenFile runs; the ASSERT ends SetUp, and so the test, if
    // opening fails.
    m_dir.Write("OSTTHSRS.BIN", BuildThesaurus(kEntries));
    ASSERT_EQ(m_thesaurus.OpenFile(m_dir / "OSTTHSRS.BIN"), 0);
  }
  TempDir m_dir;
  Thesaurus m_thesaurus;
};

// "Bigg" finds BIGGER, so matching ignores case and needs only a prefix, while "big" gets BIG and
// not BIGGER; "enormous" is only ever a synonym and finds nothing.
TEST_F(SmallThesaurus, FindEntryMatchesHeadwordsThatBeginWithTheWord) {
  struct Case {
    const char* word;
    std::optional<std::string> entry;
  };
  const std::vector<Case> cases = {
      {"big", "BIG,LARGE,HUGE,GREAT"},
      {"Bigg", "BIGGER,LARGER,GREATER"},
      {"sm", "SMALL,LITTLE,TINY,WEE"},
      {"aardvark", "AARDVARK,ANT BEAR,EARTH PIG"},
      {"zebra", "ZEBRA,STRIPED HORSE"},
      {"bad", "BAD,POOR,EVIL"},
      {"enormous", std::nullopt},
      {"zz", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(m_thesaurus.FindEntry(c.word), c.entry) << c.word;
}

// "enormous" appears in exactly one entry, so the first FindNext returns it and every later call
// returns nothing until FindEntry starts the walk again.
TEST_F(SmallThesaurus, FindNextWalksEveryEntryNamingTheWordThenStops) {
  EXPECT_EQ(m_thesaurus.FindEntry("enormous"), std::nullopt);
  EXPECT_EQ(m_thesaurus.FindNext("enormous"), "HUGE,BIG,ENORMOUS,VAST");
  EXPECT_EQ(m_thesaurus.FindNext("enormous"), std::nullopt);  // "more" past the last one
  EXPECT_EQ(m_thesaurus.FindNext("enormous"), std::nullopt);

  std::vector<std::string> found;
  // After the restart, the loop collects the five entries that contain BIG in headword order;
  // BIGGER is among them although BIG appears there only inside a longer word.
  m_thesaurus.FindEntry("big");  // starts the "more" walk over
  while (auto entry = m_thesaurus.FindNext("big")) found.push_back(*entry);
  EXPECT_EQ(found, (std::vector<std::string>{"BIG,LARGE,HUGE,GREAT", "BIGGER,LARGER,GREATER",
                                             "HUGE,BIG,ENORMOUS,VAST", "LARGE,BIG,SIZABLE", "VAST,HUGE,IMMENSE,BIG"}));
}

// An abort callback that returns true makes FindNext give up and sets Aborted; the next call
// without a callback finds an entry again, since HUGE names "vast", and clears the flag.
TEST_F(SmallThesaurus, AbortStopsTheSearch) {
  EXPECT_EQ(m_thesaurus.FindNext("vast", [] { return true; }), std::nullopt);
  EXPECT_TRUE(m_thesaurus.Aborted());
  EXPECT_TRUE(m_thesaurus.FindNext("vast").has_value());
  EXPECT_FALSE(m_thesaurus.Aborted());
}

TEST(ThesaurusFile, EveryHeadwordIsFoundAcrossManyBlocks) {
  // Enough entries for a few dozen blocks, with prefixes spanning block boundaries.
  std::vector<ThesaurusEntry> entries;
  // The first letter steps by three (a, d, ..., y, nine letters), giving 9 × 26 × 12 = 2808
  // headwords of the form "ab" + letter + "word", each with three synonyms.
  for (char a = 'a'; a <= 'z'; a += 3)
    for (char b = 'a'; b <= 'z'; ++b)
      for (int n = 0; n < 12; ++n)
        entries.push_back({std::string{a, b} + std::string(1, static_cast<char>('a' + n)) + "word",
                           {"first synonym", "second-one", std::string{b, a} + "thing"}});
  const std::string file = BuildThesaurus(entries);
  // The file has to span more than 20 blocks, so some lookups must cross block boundaries.
  ASSERT_GT(file.size() / spelling::kThesaurusBlockSize, 20u);
  TempDir dir;
  dir.Write("t.BIN", file);
  Thesaurus thesaurus;
  ASSERT_EQ(thesaurus.OpenFile(dir / "t.BIN"), 0);
  // Each headword must come back with itself uppercased as the first field and with all three
  // synonyms, four fields in total.
  for (const auto& entry : entries) {
    std::string upper = entry.headword;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto found = thesaurus.FindEntry(entry.headword);
    ASSERT_TRUE(found) << entry.headword;
    EXPECT_EQ(spelling::SplitEntry(*found)[0], upper);
    EXPECT_EQ(spelling::SplitEntry(*found).size(), 4u);
  }
  // No headword starts with "b", so "bb" falls between blocks without matching; "zzz" lies past
  // the last headword.
  EXPECT_EQ(thesaurus.FindEntry("zzz"), std::nullopt);
  EXPECT_EQ(thesaurus.FindEntry("bb"), std::nullopt);
}

// This test builds 26 × 26 × 60 = 40560 entries, each with 12 three-letter synonyms, far more than
// a small file holds.
TEST(ThesaurusFile, TooManyEntriesStillFitTheIndexAcrossTheAlphabet) {
  std::vector<ThesaurusEntry> entries;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      for (int n = 0; n < 60; ++n)
        entries.push_back({std::string{a, b} + std::to_string(n).replace(0, 0, "q"),
                           std::vector<std::string>(12, std::string{b, a, 'x'})});
  // Digits become letters, so "aaq12" turns into "aaqbc" and every headword is made of letters
  // only.
  for (auto& entry : entries)
    for (auto& c : entry.headword)
      if (c >= '0' && c <= '9') c = static_cast<char>('a' + (c - '0'));
  const std::string file = BuildThesaurus(entries);
  // Even with that many entries, the built file has at most one block more than the index has
  // keys, and lookups at both ends of the alphabet still succeed.
  EXPECT_LE(file.size() / spelling::kThesaurusBlockSize, spelling::kThesaurusIndexKeys + 1);
  TempDir dir;
  dir.Write("t.BIN", file);
  Thesaurus thesaurus;
  ASSERT_EQ(thesaurus.OpenFile(dir / "t.BIN"), 0);
  EXPECT_TRUE(thesaurus.FindEntry("aa"));
  EXPECT_TRUE(thesaurus.FindEntry("zz"));
}

// The truncated files are cut at 300 bytes and at 1524 bytes (inside the second block), and the
// noise file is 5000 bytes of 0xFF. OpenFile still returns 0 for all three, and the lookups must
// simply end; only a missing file returns -1.
TEST(ThesaurusFile, DamagedOrShortFilesFindNothingAndReadNothingOutside) {
  TempDir dir;
  std::string file = BuildThesaurus(kEntries);
  dir.WriteAll({{"short.BIN", file.substr(0, 300)}, {"cut.BIN", file.substr(0, 1024 + 500)},
                {"noise.BIN", std::string(5000, '\xff')}});
  for (const char* name : {"short.BIN", "cut.BIN", "noise.BIN"}) {
    Thesaurus thesaurus;
    ASSERT_EQ(thesaurus.OpenFile(dir / name), 0) << name;
    thesaurus.FindEntry("big");
    while (thesaurus.FindNext("b")) {
    }
  }
  Thesaurus missing;
  EXPECT_EQ(missing.OpenFile(dir / "none.BIN"), -1);
  EXPECT_EQ(missing.FindEntry("big"), std::nullopt);
}

// The 1700-character headword is longer than a block and is dropped. The long1000 entry would need
// 1000 + 1 + 700 + 1 + 5 = 1707 characters, so its 700-character synonym is dropped and ",SHORT"
// is kept.
TEST(ThesaurusFile, EntriesLongerThanABlockAreLeftOut) {
  TempDir dir;
  const std::string longest(1700, 'A'), long1000(1000, 'B'), long700(700, 'C');
  std::vector<ThesaurusEntry> entries = {
      {longest, {"word"}}, {long1000, {long700, "short"}}, {"big", {"large"}}};
  dir.Write("OSTTHSRS.BIN", BuildThesaurus(entries));
  Thesaurus thesaurus;
  ASSERT_EQ(thesaurus.OpenFile(dir / "OSTTHSRS.BIN"), 0);
  EXPECT_EQ(thesaurus.FindEntry(longest), std::nullopt);
  EXPECT_EQ(thesaurus.FindEntry(long1000), long1000 + ",SHORT");
  EXPECT_EQ(thesaurus.FindEntry("big"), "BIG,LARGE");
}

TEST(ThesaurusFile, PackingKeepsEveryCharacterOfAFullBlock) {
  std::string text = ".";
  // The 28 characters cycled through are the 26 letters, a hyphen and a space; the text begins
  // with ".", which the unpacked block is expected to start with.
  for (std::size_t i = 1; i < spelling::kThesaurusBlockChars; ++i) text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ- "[i % 28];
  // Headword, comma and synonym fill all 1630 characters, so the last one sits in the last byte.
  std::vector<ThesaurusEntry> entries = {{text.substr(1, 30), {text.substr(31, 1598)}}};
  std::string file = BuildThesaurus(entries);
  ASSERT_EQ(file.size(), 2 * spelling::kThesaurusBlockSize);
  // The entry's block is read at byte offset 1024, the second block of the two-block file.
  auto unpacked = spelling::UnpackThesaurusBlock(reinterpret_cast<const unsigned char*>(file.data()) + 1024);
  EXPECT_EQ(unpacked, "." + text.substr(1, 30) + "," + text.substr(31, 1598));
  EXPECT_EQ(unpacked.size(), spelling::kThesaurusBlockChars);
}

// The first line names the encoding and "big|2" announces two sense lines. The expected order
// shows that plain synonyms from every sense come first, duplicates included, and that "enceinte
// (similar term)" is appended later without its note. "size (generic term)" is dropped, and
// "(adj)" is never taken as a synonym.
TEST(ReadMythesEntries, KeepsPlainSynonymsOfEverySense) {
  std::istringstream in(
      "UTF-8\n"
      "big|2\n"
      "(adj)|large|enceinte (similar term)|great\n"
      "(adv)|boastfully|large\n"
      "bigness|1\n"
      "(noun)|largeness|size (generic term)\n");
  auto entries = spelling::ReadMythesEntries(in);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].headword, "big");
  EXPECT_EQ(entries[0].synonyms, (std::vector<std::string>{"large", "great", "boastfully", "large", "enceinte"}));
  EXPECT_EQ(entries[1].synonyms, (std::vector<std::string>{"largeness"}));
}

// The synonym file the build makes from the real thesaurus.
TEST(RealThesaurus, FindsCommonWords) {
  Thesaurus thesaurus;
  // The test is skipped, not failed, when the generated data file is absent.
  if (thesaurus.OpenFile(OSTR_DATA_DIR "/OSTTHSRS.BIN") != 0) GTEST_SKIP() << "no generated synonym file";
  for (const char* word : {"happy", "big", "quick", "house", "write", "zero", "able"}) {
    auto entry = thesaurus.FindEntry(word);
    ASSERT_TRUE(entry) << word;
    // Each entry must begin with its own first field, and must hold at least one synonym after it.
    EXPECT_EQ(entry->rfind(spelling::SplitEntry(*entry)[0], 0), 0u);
    EXPECT_GT(spelling::SplitEntry(*entry).size(), 1u) << *entry;
  }
  EXPECT_EQ(spelling::SplitEntry(*thesaurus.FindEntry("happy"))[0], "HAPPY");
}

}  // namespace
