/*
 * Checks the main window's title logic. NewMailCount turns successive new-mail counts into what
 * the title should do, ClockTitle formats the clock title, and the window list, accelerator and
 * toolbar tables keep their marks, commands and unique keys.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <set>

#include "shell/Commands.h"
#include "shell/MainWindowTitles.h"

using namespace shell;

namespace {

TEST(NewMailCount, ShowsTheCountOnceFlashesOnceAndZeroRestoresTheClock) {
  NewMailCount count;
  // changed is set only when the count differs from the last one. flash comes once per run of
  // counts above zero and returns after a zero. rose is set whenever the count grows.
  auto three = count.Update(3, true);
  EXPECT_TRUE(three.changed);
  EXPECT_TRUE(three.showCount);
  EXPECT_TRUE(three.flash);
  EXPECT_TRUE(three.rose);
  EXPECT_EQ(three.countTitle, "Ostrail\nNew: 3");
  EXPECT_FALSE(count.Update(3, true).changed);
  auto five = count.Update(5, true);
  EXPECT_TRUE(five.showCount);
  EXPECT_FALSE(five.flash);
  EXPECT_TRUE(five.rose);  // announced again, though the title flashed only once
  EXPECT_FALSE(count.Update(4, true).rose);
  auto zero = count.Update(0, true);
  EXPECT_TRUE(zero.changed);
  EXPECT_FALSE(zero.rose);
  EXPECT_FALSE(zero.showCount);
  auto hidden = count.Update(2, false);  // counted, flashed, but not shown without the option
  EXPECT_FALSE(hidden.showCount);
  EXPECT_TRUE(hidden.flash);
}

TEST(MainWindowTables, ClockTitleMarksAndUniqueKeys) {
  // The "C" locale gives English day and month names, and a tm_isdst of -1 lets mktime work out
  // daylight saving, so the hour stays 16:46.
  std::setlocale(LC_TIME, "C");
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 5, t.tm_hour = 16, t.tm_min = 46, t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  EXPECT_EQ(ClockTitle(when), "Ostrail - Saturday, December 5 2026  16:46 ");

  std::string marks;
  for (int j = 0; j < 11; ++j) marks += WindowListMark(j);
  EXPECT_EQ(marks, "123456789AB");
  EXPECT_EQ(WindowListCommand(3, 1), 8401);

  std::set<std::string_view> keys;
  // Both tables are inserted into one set, so a key combination used twice anywhere fails.
  for (const auto& a : kMainAccelerators) EXPECT_TRUE(keys.insert(a.keys).second) << a.keys;
  for (const auto& a : kWindowListKeys) EXPECT_TRUE(keys.insert(a.keys).second) << a.keys;
  EXPECT_EQ(kMainToolbar.front().command, CMD_NEW_MESSAGE);
  EXPECT_EQ(kMainToolbar.back().bitmap, 494);
}

}  // namespace
