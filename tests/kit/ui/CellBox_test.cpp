/*
 * Tests the parser that splits a tagged row string into cells and attribute numbers, and the model
 * behind wCellBox, which it fills from a row-count callback and a per-row text callback. The model
 * is expected to read rows lazily. A reset reads no row, one parse serves every column of a row,
 * and showing and selecting in a 100000-row list reads only about a screenful. Attribute numbers
 * taken from a row pick styling set with SetAttribute; here attribute 2 gives a red foreground.
 */
#include "kit/ui/CellBox.h"

#include <gtest/gtest.h>

#include "support/QtTestApp.h"

namespace {

TEST(CellBox, RowTextsSplitIntoCellsAndAttributes) {
  // From the cases: text before the first `T becomes an empty leading cell, `A with one digit adds
  // an attribute number and no text, and unknown or unfinished tags stay in the cell text.
  struct Case {
    const char* name;
    const char* text;
    std::vector<QString> cells;
    std::vector<int> attributes;
  } cases[] = {
      {"inbox row", "`R`A7`A2`Tann`THi`T12/07/95 14:30`Tme", {"", "ann", "Hi", "12/07/95 14:30", "me"}, {7, 2}},
      {"titles", "`R`T`A6`A1To`TSubject", {"", "To", "Subject"}, {6, 1}},
      {"empty column", "`Ta`T`Tb", {"", "a", "", "b"}, {}},
      {"unknown tag kept", "a`Xb", {"a`Xb"}, {}},
      {"trailing backquote", "a`", {"a`"}, {}},
  };
  for (const auto& c : cases) {
    kit::ui::CellRow row = kit::ui::ParseCellRow(c.text);
    EXPECT_EQ(row.cells, c.cells) << c.name;
    EXPECT_EQ(row.attributes, c.attributes) << c.name;
  }
}

TEST(CellBox, ModelAsksOnlyForTheRowsItShows) {
  testing_support::TestApp();
  kit::ui::wCellBox box;
  int asked = 0;
  box.Model()->SetColumnTitles("`TFrom`TSubject");
  box.Model()->SetAttribute(2, {QIcon(), QColor(Qt::red), true});
  box.Model()->SetSource([] { return 100000; },
                         [&asked](int row) {
                           ++asked;
                           // Row r carries attribute r%3, so row 2 gets attribute 2 (red) and row
                           // 1 gets attribute 1.
                           return "`A" + std::to_string(row % 3) + "`Tsender " + std::to_string(row) + "`Tsubject";
                         });
  EXPECT_EQ(box.Model()->rowCount(), 100000);
  EXPECT_EQ(asked, 0);  // a reset reads no row
  auto* model = box.Model();
  EXPECT_EQ(model->data(model->index(99999, 1), Qt::DisplayRole).toString(), "sender 99999");
  EXPECT_EQ(model->data(model->index(99999, 2), Qt::DisplayRole).toString(), "subject");
  EXPECT_EQ(asked, 1);  // the cells of one row come from one parse
  EXPECT_EQ(model->data(model->index(2, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // No styling was set for attribute 1, so row 1 reports no foreground.
  EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "From");

  box.resize(400, 300);
  box.show();
  box.SelectRows({5, 7});
  EXPECT_EQ(box.SelectedRows(), (std::vector<int>{5, 7}));
  box.SelectOnly(99998);
  EXPECT_EQ(box.SelectedRows(), std::vector<int>{99998});
  EXPECT_LT(asked, 200);  // painting a screenful, not the list
}

}  // namespace
