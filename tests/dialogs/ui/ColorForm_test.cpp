#include <gtest/gtest.h>

#include "support/QtTestApp.h"
#include "dialogs/ColorTable.h"
#include "dialogs/ui/ColorForm.h"

namespace {

TEST(ColorTable, CellsAndPaleGrey) {
  EXPECT_EQ(dialogs::CellOfColor(-1), 0);
  EXPECT_EQ(dialogs::CellOfColor(-2), 15);
  EXPECT_EQ(dialogs::CellOfColor(15), 7);  // pale grey always takes the first of its two cells
  EXPECT_EQ(dialogs::CellOfColor(8), -1);  // no dark grey in the table
  EXPECT_EQ(dialogs::ColorValue(9).b, 128);
}

TEST(ColorForm, EditsTheColourOfTheChosenButtonAndEnterCloses) {
  testing_support::TestApp();
  dialogs::ui::ColorForm form(nullptr, -1, -2);
  EXPECT_EQ(form.SelectedCell(), 0);  // the foreground's cell on opening
  form.SelectCell(9);                 // blue text
  EXPECT_EQ(form.Foreground(), 1);
  form.ChooseForeground(false);
  EXPECT_EQ(form.SelectedCell(), 15);  // the background's cell
  form.SelectCell(8);
  EXPECT_EQ(form.Background(), 15);
  EXPECT_EQ(form.Foreground(), 1);  // kept
  form.ChooseForeground(true);
  EXPECT_EQ(form.SelectedCell(), 9);
  form.EnterCell(12);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Foreground(), 2);
}

TEST(ColorForm, AColourOutsideTheTableSelectsNoCellAndStaysUntilOneIsPicked) {
  testing_support::TestApp();
  dialogs::ui::ColorForm form(nullptr, 8, 77);  // dark grey and an unknown index
  EXPECT_EQ(form.SelectedCell(), -1);
  form.SelectCell(4);
  EXPECT_EQ(form.Foreground(), 10);
  EXPECT_EQ(form.Background(), 77);  // never picked: unchanged
  form.ChooseForeground(false);
  EXPECT_EQ(form.SelectedCell(), -1);
}

}  // namespace
