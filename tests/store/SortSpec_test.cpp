/*
 * Checks how CompareMailEntries orders index entries under each SortSpec key and direction, that
 * ResortMailList gives the same order as inserting one by one, and how a SortSpec goes to and from
 * its attribute bytes. Entry builds an index line from a blank fixed-width part with the name,
 * date and time at their columns, followed by from, subject and to. It parses that line with a
 * sequence number, and Order inserts the entries into a tMap sorted by the comparison and reads
 * the sequence numbers back, so results are compared as lists of numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/OrderedMap.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "store/SortSpec.h"

namespace {

std::unique_ptr<store::MailEntry> Entry(const std::string& name, const std::string& date, const std::string& time,
                                        const std::string& from, const std::string& subject, const std::string& to,
                                        long sequence) {
  std::string line(store::kFixedPartLength, ' ');
  store::WriteFileNameColumns(line, name);
  line.replace(store::kDateColumn, date.size(), date);
  line.replace(store::kTimeColumn, time.size(), time);
  // From, subject and to are separated by \x01, with an empty field between subject and to.
  line += from + "\x01" + subject + "\x01\x01" + to;
  return store::ParseIndexLine(line, sequence);
}

// The sequence numbers of the entries in the order the sort order gives them.
std::vector<long> Order(const store::SortSpec& sortOrder, std::vector<std::unique_ptr<store::MailEntry>> entries) {
  tMap<store::MailEntry> map([sortOrder](const store::MailEntry& a, const store::MailEntry& b) {
    return store::CompareMailEntries(sortOrder, a, b);
  });
  for (auto& e : entries) map.Add(std::move(e));
  std::vector<long> sequence;
  for (const auto& e : map) sequence.push_back(e.sequence());
  return sequence;
}

std::vector<std::unique_ptr<store::MailEntry>> Sample() {
  std::vector<std::unique_ptr<store::MailEntry>> v;
  v.push_back(Entry("30E70001.RCV", "96/01/02", "10:00", "carl", "Lunch", "zed", 1));
  v.push_back(Entry("30e70003.RCV", "95/12/07", "14:30", "Ann", "Re: lunch", "amy", 2));
  v.push_back(Entry("30E70002.RCV", "96/01/02", "09:00", "bob", "agenda", "Mia", 3));
  v.push_back(Entry("30E70004.RCV", "        ", "     ", "ann", "RE: Agenda", "mia", 4));
  return v;
}

store::SortSpec One(std::uint16_t key, std::uint16_t direction) {
  store::SortSpec order;
  order.key = {key, store::kNoSort, store::kNoSort};
  order.direction = {direction, store::kAscending, store::kAscending};
  return order;
}

// Sample's four entries cover a blank date, names that differ only in case and subjects with "Re:
// " and "RE: ".
TEST(SortSpec, EachKeyInBothDirections) {
  struct Case {
    const char* name;
    std::uint16_t key;
    std::vector<long> ascending;
  } cases[] = {
      {"natural, case ignored", store::kSortNatural, {1, 3, 2, 4}},
      // A blank date sorts before all dated ones; equal dates go by time.
      {"date then time", store::kSortDateTime, {4, 2, 3, 1}},
      // "Re: " is skipped on both sides; the original comes before the reply.
      {"subject", store::kSortSubject, {3, 4, 1, 2}},
      // Equal keys (ann, Ann) keep the order in which they were added.
      {"from", store::kSortFromUser, {2, 4, 3, 1}},
      {"to", store::kSortToUser, {2, 3, 4, 1}},
      {"no sort keeps insertion order", store::kNoSort, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Order(One(c.key, store::kAscending), Sample()), c.ascending) << c.name;
    std::vector<long> descending(c.ascending.rbegin(), c.ascending.rend());
    // Descending by from: carl(1), bob(3), then the tied Ann(2) and ann(4) in insertion order,
    // giving {1, 3, 2, 4} rather than the reverse of ascending.
    if (c.key == store::kSortFromUser) descending = {1, 3, 2, 4};  // ties stay in insertion order
    // Likewise amy(2) comes last and the tie Mia(3), mia(4) keeps its order: {1, 3, 4, 2}.
    if (c.key == store::kSortToUser) descending = {1, 3, 4, 2};
    if (c.key == store::kNoSort) descending = c.ascending;
    EXPECT_EQ(Order(One(c.key, store::kDescending), Sample()), descending) << c.name;
  }
}

// Re-sorting a list takes a quicker path through cached key prefixes; it must agree with the
// comparison itself, also where texts share long beginnings or differ only in case.
TEST(SortSpec, ResortAgreesWithInsertionUnderEveryKey) {
  // The added entries share a 30-character beginning and differ after it, or only in case, or only
  // by a "Re: " prefix.
  auto make = [] {
    auto v = Sample();
    std::string shared(30, 'x');
    v.push_back(Entry("30E70005.RCV", "96/01/02", "09:30", shared + "b", "Re: " + shared + "a", shared, 5));
    v.push_back(Entry("30E70006.RCV", "96/01/02", "09:00", shared + "A", shared + "A", shared + "B", 6));
    v.push_back(Entry("30E70007.RCV", "96/01/02", "09:00", shared, shared + "a", shared + "b", 7));
    return v;
  };
  // Visits every key value from kNoSort up to kSortToUser, each in both directions.
  for (std::uint16_t key = store::kNoSort; key <= store::kSortToUser; ++key)
    for (std::uint16_t direction : {store::kAscending, store::kDescending}) {
      store::SortSpec order = One(key, direction);
      // A natural second level gives entries tied on the first key a further comparison.
      order.key[1] = store::kSortNatural;
      store::MailList list;
      for (auto& e : make()) list.entries.Add(std::move(e));
      list.sortSpec = order;
      store::ResortMailList(list);
      std::vector<long> resorted;
      for (const auto& e : list.entries) resorted.push_back(e.sequence());
      // Inserting into an empty list in the default order gives the same ties as re-sorting it.
      store::MailList reference;
      for (auto& e : make()) reference.entries.Add(std::move(e));
      // Fresh entries are parsed from the reference's lines in its default order, so insertion
      // starts from the same order that ResortMailList sees.
      std::vector<std::unique_ptr<store::MailEntry>> inDefaultOrder;
      for (std::size_t i = 0; i < reference.entries.Count(); ++i)
        inDefaultOrder.push_back(store::ParseIndexLine(reference.entries.At(i)->lineText(),
                                                       reference.entries.At(i)->sequence()));
      EXPECT_EQ(resorted, Order(order, std::move(inDefaultOrder))) << key << "/" << direction;
    }
}

TEST(SortSpec, LevelsAreTriedInTurnAndDefaultIsNewestFirst) {
  store::SortSpec order;
  order.key = {store::kSortToUser, store::kSortDateTime, store::kNoSort};
  order.direction = {store::kAscending, store::kDescending, store::kAscending};
  // By to, Mia(3) and mia(4) tie and the descending date puts the dated 3 before the blank 4; the
  // default spec orders as date-then-time ascending does.
  EXPECT_EQ(Order(order, Sample()), (std::vector<long>{2, 3, 4, 1}));
  EXPECT_EQ(Order(store::SortSpec{}, Sample()), (std::vector<long>{4, 2, 3, 1}));

  auto plain = Entry("A.RCV", "", "", "", "Lunch", "", 1);
  auto reply = Entry("B.RCV", "", "", "", "re: LUNCH", "", 2);
  // After skipping "re: " and ignoring case the subjects are equal, and the original comes first;
  // descending reverses it.
  EXPECT_LT(store::CompareMailEntries(One(store::kSortSubject, store::kAscending), *plain, *reply), 0);
  EXPECT_GT(store::CompareMailEntries(One(store::kSortSubject, store::kDescending), *plain, *reply), 0);
}

// The leading two bytes hold the first key. Extra input bytes are ignored, a short input changes
// only the fields it covers, and an empty one gives the default spec.
TEST(SortSpec, AttributeBytesOfAnyLength) {
  store::SortSpec order = One(store::kSortSubject, store::kAscending);
  order.suppress = {1, 0, 1};
  std::string bytes = store::EncodeSortSpec(order);
  ASSERT_EQ(bytes.size(), store::kSortSpecBytes);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x03\x00", 2));
  EXPECT_EQ(store::DecodeSortSpec(bytes), order);
  // Longer: the extra bytes are ignored. Shorter: only the leading fields change.
  EXPECT_EQ(store::DecodeSortSpec(bytes + std::string(40, '\x7f')), order);
  store::SortSpec partial = store::DecodeSortSpec(std::string("\x04\x00", 2));
  EXPECT_EQ(partial.key[0], store::kSortFromUser);
  EXPECT_EQ(partial.direction, store::SortSpec{}.direction);
  EXPECT_EQ(store::DecodeSortSpec(""), store::SortSpec{});
}

}  // namespace
