/*
 * Checks the kit containers and the window placement helpers through their public calls. tMap
 * keeps items sorted by a comparator, with equal keys in insertion order. tDList and tQueue own
 * their items and hand them back on removal. The Placement functions clamp, flip, tile and cascade
 * rectangles whose y grows upward from the bottom of the desktop.
 */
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

// Orders by ascending key; the difference cannot overflow for the small keys used here.
int ByKey(const Item& a, const Item& b) { return a.key - b.key; }

// Joins the tags in iteration order, so one string shows the whole order of the map.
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
  // Ascending keys with ties in insertion order: key 1 gives b then d, and key 2 gives a, c, e.
  EXPECT_EQ(Tags(map), "bdace");

  // Resorting by descending key keeps the current relative order of equal keys, so the key-2 run
  // a, c, e comes first, then b, d.
  map.SetComparator([](const Item& a, const Item& b) { return b.key - a.key; });
  EXPECT_EQ(Tags(map), "acebd");
  // A comparator that calls everything equal must leave the order untouched.
  map.SetComparator([](const Item&, const Item&) { return 0; });
  EXPECT_EQ(Tags(map), "acebd");
}

TEST(OrderedMap, RemoveFindsTheEntryAmongEqualKeysAndPositionalAccessFollowsChanges) {
  tMap<Item> map(ByKey);
  std::vector<Item*> added;
  // Keys cycle 0, 1, 2, giving runs of 17, 17 and 16 items. Add returns the stored item, which is
  // kept here to name entries later.
  for (int i = 0; i < 50; ++i) added.push_back(map.Add(std::make_unique<Item>(Item{i % 3, std::to_string(i)})));
  // Item 25 has key 1, so Remove has to find that exact entry inside the run of key-1 items.
  auto removed = map.Remove(added[25]);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->tag, "25");
  // Removing the same pointer again finds nothing.
  EXPECT_EQ(map.Remove(added[25]), nullptr);
  EXPECT_EQ(map.Count(), 49u);
  EXPECT_EQ(map.At(0)->tag, "0");
  EXPECT_EQ(map.At(48)->tag, "47");  // keys 2: 2,5,...,47 (+50 missing) ... last of the key-2 run
  // Index 49 is one past the last of the 49 remaining entries.
  EXPECT_EQ(map.At(49), nullptr);

  // An entry whose key was changed in place can still be removed and repositioned.
  added[0]->key = 9;
  // Key 9 exceeds every other key (at most 2), so the entry moves to the end, at index 48.
  map.Reposition(added[0]);
  EXPECT_EQ(map.At(48)->tag, "0");
}

TEST(DList, OwnsItemsInInsertionOrder) {
  tDList<Item> list;
  list.Add(std::make_unique<Item>(Item{1, "x"}));
  Item* y = list.Add(std::make_unique<Item>(Item{2, "y"}));
  // AddFirst puts w ahead of the items added with Add, hence wxy.
  list.AddFirst(std::make_unique<Item>(Item{0, "w"}));
  std::string tags;
  for (const auto& i : list) tags += i.tag;
  EXPECT_EQ(tags, "wxy");
  EXPECT_EQ(list.FindIf([](const Item& i) { return i.key == 2; }), y);
  // Remove hands ownership back, which is why the tag is still readable.
  EXPECT_EQ(list.Remove(y)->tag, "y");
  EXPECT_EQ(list.Count(), 2u);
}

TEST(Queue, FirstInFirstOutWithUniqueAdditionAndRemoval) {
  tQueue<Item> q;
  auto same = [](const Item& a, const Item& b) { return a.tag == b.tag; };
  EXPECT_TRUE(q.PushUnique(std::make_unique<Item>(Item{1, "a"}), same));
  EXPECT_TRUE(q.PushUnique(std::make_unique<Item>(Item{2, "b"}), same));
  // Tag a is already queued, so the push is refused even though the key differs.
  EXPECT_FALSE(q.PushUnique(std::make_unique<Item>(Item{3, "a"}), same));
  q.Push(std::make_unique<Item>(Item{4, "c"}));
  EXPECT_TRUE(q.Contains([](const Item& i) { return i.tag == "c"; }));
  // RemoveIf takes b from the middle, and the remaining order a, c is kept for Pop.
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
    // The margin is 40 on a 1920 by 1080 desktop. A window off the left or bottom keeps 40 pixels
    // inside (-260 + 300 and -160 + 200). One off the right keeps its left edge 40 in (1920 - 40 =
    // 1880). One above the top drops until its top edge meets 1080 (880 + 200).
    auto r = kit::KeepOnScreen(c.in, 40, 1920, 1080);
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.y, c.out.y);
  }
  EXPECT_EQ(kit::FlipY(kit::FlipY(30, 200, 1080), 200, 1080), 30);
  // 1080 - 0 - 200 = 880: a top-down y of 0 for a 200-high window becomes its bottom-up y.
  EXPECT_EQ(kit::FlipY(0, 200, 1080), 880);
}

}  // namespace

namespace {

TEST(Placement, TilingSharesTheDesktopInColumnsWithTheEmptyCellsAtTheBottomLeft) {
  kit::WindowMetrics m;  // border 1, size border 4, byte align 8: the desktop shrinks by 4
  kit::PlacementRect desk{0, 0, 804, 608};
  auto one = kit::TilePlaces(desk, m, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x, 3);
  EXPECT_EQ(one[0].width, 798);
  EXPECT_EQ(one[0].height, 602);

  auto two = kit::TilePlaces(desk, m, 2);  // side by side, overlapping by one border
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].height, two[1].height);
  EXPECT_EQ(two[1].x, two[0].x + two[0].width - 1);

  auto three = kit::TilePlaces(desk, m, 3);  // the first column holds one window, full height
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].height, one[0].height);
  EXPECT_GT(three[1].y, three[2].y);  // top before bottom in the second column
  EXPECT_EQ(three[1].x, three[2].x);

  auto five = kit::TilePlaces(desk, m, 5);  // three columns: 1, 2, 2
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[0].height, one[0].height);
  // Indices 1 and 2 are the top cells of the second and third columns, and 3 and 4 are the bottom
  // ones, so places fill a row before going down.
  EXPECT_EQ(five[1].x, five[3].x);
  EXPECT_EQ(five[2].x, five[4].x);
  EXPECT_GT(five[1].y, five[3].y);
}

TEST(Placement, CascadeStepsRightAndDownAndNeedsRoom) {
  kit::WindowMetrics m;
  kit::PlacementRect desk{0, 0, 1000, 600};
  auto places = kit::CascadePlaces(desk, m, 3);
  ASSERT_EQ(places.size(), 3u);
  std::int32_t right = m.minMaxButtonWidth / 2 + m.sizeBorderX + 2, down = m.sizeBorderY + m.titleBarHeight - m.borderY;
  EXPECT_EQ(places[0].x, -1);
  EXPECT_EQ(places[0].y + places[0].height, 601);  // the first at the top left
  EXPECT_EQ(places[1].x - places[0].x, right);
  EXPECT_EQ(places[0].y - places[1].y, down);

  // More windows than places: runs from the bottom right, every other one shifted half a step.
  std::size_t P = std::size_t((602 - 602 * 2 / 3) / down) + 1;
  // 602 * 2 / 3 is 401 in integer math, so P counts the down steps that fit in the remaining 201
  // pixels plus the first place. Two more windows force a second run.
  auto many = kit::CascadePlaces(desk, m, P + 2);
  ASSERT_EQ(many.size(), P + 2);
  // The first window takes the x of the last place of a full run, P - 1 steps right.
  EXPECT_EQ(many[0].x, places[0].x + std::int32_t(P - 1) * right);
  // Window P starts the second run, half a step right of the first run.
  EXPECT_EQ(many[P].x, many[0].x + right / 2);

  EXPECT_TRUE(kit::CascadePlaces(kit::PlacementRect{0, 0, 100, 40}, m, 2).empty());  // no room
}

}  // namespace
