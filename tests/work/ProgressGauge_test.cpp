/*
 * Feeds values to a gauge and checks which get drawn: each one below ten, then only the first in
 * each new ten (15 is skipped after 12). A negative value hides the gauge and restarts it from
 * zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "work/ProgressGauge.h"

namespace {

TEST(ProgressGauge, DrawsEachValueBelowTenThenEachNewTen) {
  work::ProgressGauge gauge;
  std::vector<int> drawn;
  bool shown = false;
  for (int v : {5, 8, 12, 15, 23, 100}) {
    auto step = gauge.Update(v);
    shown = shown || step.show;
    if (step.value) drawn.push_back(*step.value);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(drawn, (std::vector<int>{5, 8, 12, 23, 100}));
  EXPECT_EQ(gauge.LastValue(), 100);

  auto hide = gauge.Update(-1);
  EXPECT_TRUE(hide.hide);
  EXPECT_FALSE(hide.value);
  EXPECT_FALSE(gauge.Visible());
  auto again = gauge.Update(40);  // shown again from 0, so 40 is drawn
  EXPECT_TRUE(again.show);
  EXPECT_EQ(again.value, 40);
}

}  // namespace
