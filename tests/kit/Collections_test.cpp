#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/DList.h"
#include "kit/OrderedMap.h"
#include "kit/Queue.h"

namespace {

struct Item {
  int key;
  std::string tag;
};

int ByKey(const Item& a, const Item& b) { return a.key - b.key; }

std::string Tags(const tMap<Item>& map) {
  std::string s;
  for (const auto& item : map) s += item.tag;
  return s;
}

TEST(OrderedMap, EqualKeysKeepInsertionOrderAndResortIsStable) {
  tMap<Item> map(ByKey);
  map.Add(std::make_unique<Item>(Item{2, "a"}));
  map.Add(std::make_unique<Item>(Item{1, "b"}));
  map.Add(std::make_unique<Item>(Item{2, "c"}));
  map.Add(std::make_unique<Item>(Item{1, "d"}));
  map.Add(std::make_unique<Item>(Item{2, "e"}));
  EXPECT_EQ(Tags(map), "bdace");

  map.SetComparator([](const Item& a, const Item& b) { return b.key - a.key; });
  EXPECT_EQ(Tags(map), "acebd");
  map.SetComparator([](const Item&, const Item&) { return 0; });
  EXPECT_EQ(Tags(map), "acebd");
}

TEST(OrderedMap, RemoveFindsTheEntryAmongEqualKeysAndPositionalAccessFollowsChanges) {
  tMap<Item> map(ByKey);
  std::vector<Item*> added;
  for (int i = 0; i < 50; ++i) added.push_back(map.Add(std::make_unique<Item>(Item{i % 3, std::to_string(i)})));
  auto removed = map.Remove(added[25]);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->tag, "25");
  EXPECT_EQ(map.Remove(added[25]), nullptr);
  EXPECT_EQ(map.Count(), 49u);
  EXPECT_EQ(map.At(0)->tag, "0");
  EXPECT_EQ(map.At(48)->tag, "47");  // keys 2: 2,5,...,47 (+50 missing) ... last of the key-2 run
  EXPECT_EQ(map.At(49), nullptr);

  // An entry whose key was changed in place can still be removed and repositioned.
  added[0]->key = 9;
  map.Reposition(added[0]);
  EXPECT_EQ(map.At(48)->tag, "0");
}

TEST(DList, OwnsItemsInInsertionOrder) {
  tDList<Item> list;
  list.Add(std::make_unique<Item>(Item{1, "x"}));
  Item* y = list.Add(std::make_unique<Item>(Item{2, "y"}));
  list.AddFirst(std::make_unique<Item>(Item{0, "w"}));
  std::string tags;
  for (const auto& i : list) tags += i.tag;
  EXPECT_EQ(tags, "wxy");
  EXPECT_EQ(list.FindIf([](const Item& i) { return i.key == 2; }), y);
  EXPECT_EQ(list.Remove(y)->tag, "y");
  EXPECT_EQ(list.Count(), 2u);
}

TEST(Queue, FirstInFirstOutWithUniqueAdditionAndRemoval) {
  tQueue<Item> q;
  auto same = [](const Item& a, const Item& b) { return a.tag == b.tag; };
  EXPECT_TRUE(q.PushUnique(std::make_unique<Item>(Item{1, "a"}), same));
  EXPECT_TRUE(q.PushUnique(std::make_unique<Item>(Item{2, "b"}), same));
  EXPECT_FALSE(q.PushUnique(std::make_unique<Item>(Item{3, "a"}), same));
  q.Push(std::make_unique<Item>(Item{4, "c"}));
  EXPECT_TRUE(q.Contains([](const Item& i) { return i.tag == "c"; }));
  EXPECT_EQ(q.RemoveIf([](const Item& i) { return i.tag == "b"; })->key, 2);
  EXPECT_EQ(q.Pop()->tag, "a");
  EXPECT_EQ(q.Pop()->tag, "c");
  EXPECT_EQ(q.Pop(), nullptr);
}

}  // namespace

#include "kit/Placement.h"

namespace {

TEST(Placement, KeepOnScreenLeavesAMarginVisibleAndTheTitleBarOnTheDesktop) {
  struct Case {
    const char* name;
    kit::PlacementRect in, out;
  } cases[] = {
      {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"off the left", {-500, 100, 300, 200}, {-260, 100, 300, 200}},
      {"below the bottom", {100, -400, 300, 200}, {100, -160, 300, 200}},
      {"off the right", {1900, 100, 300, 200}, {1880, 100, 300, 200}},
      {"above the top", {100, 1000, 300, 200}, {100, 880, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = kit::KeepOnScreen(c.in, 40, 1920, 1080);
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.y, c.out.y);
  }
  EXPECT_EQ(kit::FlipY(kit::FlipY(30, 200, 1080), 200, 1080), 30);
  EXPECT_EQ(kit::FlipY(0, 200, 1080), 880);
}

}  // namespace
