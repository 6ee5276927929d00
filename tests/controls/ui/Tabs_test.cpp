/*
 * Checks the tab row wTabs and the tab folder wTabFolder through their message interface. Send
 * takes a message code and two integer parameters and returns an integer, with texts, pages and
 * arrays passed as pointers cast to integers. Notifications come through the onControl callback,
 * which the fixture records as Notes of code, control id and tab index, so a test can compare the
 * exact order of deselect, select and activate. Layout is read back through CellSize, Columns,
 * FirstVisible and the scroll arrows.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <vector>

#include "controls/ui/TabFolder.h"
#include "controls/ui/Tabs.h"
#include "support/QtTestApp.h"

using namespace controls::ui;
using testing_support::TestApp;

namespace {

struct Note {
  int code, id, index;
  bool operator==(const Note&) const = default;
};

class TabsTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  // Passes a C string as the integer parameter that TABM_INSERT reads its text from.
  static std::intptr_t Text(const char* t) { return reinterpret_cast<std::intptr_t>(t); }
  void Record(wTabs& tabs) {
    tabs.onControl = [this](int code, int id, int index) { notes.push_back({code, id, index}); };
  }
  // Press and release may fall on different points, which the mouse test uses to release over
  // another tab.
  void Click(QWidget& w, QPoint press, QPoint release) {
    QMouseEvent down(QEvent::MouseButtonPress, press, w.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, w.mapToGlobal(release), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&w, &up);
  }
  void Key(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
  }
  std::vector<Note> notes;
};

TEST_F(TabsTest, FourTwoLineTabsThatFitShareTheWidthAndDisableTheArrows) {
  wTabs tabs(nullptr, 7);
  tabs.resize(800, 40);
  for (const char* t : {"Network\nConfiguration", "User\nPreferences", "Printing\nOptions", "Prompting\nOptions"})
    EXPECT_EQ(tabs.Send(TABM_INSERT, Text(t), -1), 0);
  EXPECT_EQ(tabs.Send(TABM_COUNT), 4);
  EXPECT_EQ(tabs.Send(TABM_QUERYSELECTION), 0);  // the first tab inserted is selected
  EXPECT_FALSE(tabs.BackArrow()->isEnabled());
  EXPECT_FALSE(tabs.ForwardArrow()->isEnabled());
  // The width left after both arrows and 4 more pixels is split equally: with 800 pixels, each of
  // the four cells gets a quarter.
  int space = 800 - 2 * tabs.BackArrow()->width() - 4;
  EXPECT_EQ(tabs.CellSize().width(), space / 4);
  // A cell is tall enough for two text lines plus 6 pixels.
  EXPECT_EQ(tabs.CellSize().height(), 2 * tabs.fontMetrics().height() + 6);
  std::int32_t layout[2] = {0, 0};
  // Fills the caller's two-value array; four tabs that fit in one row give 4 and 1.
  EXPECT_EQ(tabs.Send(TABM_QUERYLAYOUT, reinterpret_cast<std::intptr_t>(layout)), 1);
  EXPECT_EQ(layout[0], 4);
  EXPECT_EQ(layout[1], 1);
  EXPECT_EQ(tabs.TabText(1), "User\nPreferences");
}

TEST_F(TabsTest, ScrollsWhenTabsDoNotFitAndReportsSelections) {
  wTabs tabs(nullptr, 7);
  tabs.resize(200, 30);
  const char* names[] = {"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab", "Sixth tab"};
  for (const char* t : names) tabs.Send(TABM_INSERT, Text(t), -1);
  Record(tabs);
  // Six tabs cannot all fit in 200 pixels, so only some columns are visible and the forward arrow
  // is live.
  int columns = tabs.Columns();
  ASSERT_GE(columns, 1);
  ASSERT_LT(columns, 6);
  EXPECT_FALSE(tabs.BackArrow()->isEnabled());
  EXPECT_TRUE(tabs.ForwardArrow()->isEnabled());

  // The forward arrow scrolls by one tab; the backward one comes alive.
  tabs.ForwardArrow()->click();
  EXPECT_EQ(tabs.Send(TABM_QUERYFIRSTVISIBLE), 1);
  EXPECT_TRUE(tabs.BackArrow()->isEnabled());
  tabs.BackArrow()->click();
  EXPECT_EQ(tabs.FirstVisible(), 0);
  EXPECT_FALSE(tabs.BackArrow()->isEnabled());

  // Right on the last visible tab scrolls the row by one.
  tabs.Send(TABM_SELECT, columns - 1);
  notes.clear();
  // Focus moves to the next tab, and since that tab was out of view, the row scrolls by one.
  Key(tabs, Qt::Key_Right);
  EXPECT_EQ(tabs.FirstVisible(), 1);
  EXPECT_TRUE(notes.empty());  // moving the focus selects nothing
  Key(tabs, Qt::Key_Return);
  // Return on the focused tab moves the selection to it and then activates it, in that order.
  EXPECT_EQ(notes, (std::vector<Note>{{TABN_DESELECTED, 7, columns - 1}, {TABN_SELECTED, 7, columns}, {TABN_ACTIVATED, 7, columns}}));

  // Selecting a tab out of view scrolls it in; selecting the selected one again says nothing.
  notes.clear();
  // Tab 5 is out of view, so the row scrolls until it is the last visible column.
  EXPECT_EQ(tabs.Send(TABM_SELECT, 5), 1);
  EXPECT_EQ(tabs.FirstVisible() + tabs.Columns() - 1, 5);
  // Only the deselect and select notes arrive: selecting does not activate.
  EXPECT_EQ(notes.size(), 2u);
  notes.clear();
  EXPECT_EQ(tabs.Send(TABM_SELECT, 5), 1);
  EXPECT_TRUE(notes.empty());

  // Setting the first visible tab keeps the last columns filled.
  EXPECT_EQ(tabs.Send(TABM_SETFIRSTVISIBLE, 5), 1);
  EXPECT_EQ(tabs.FirstVisible(), 6 - tabs.Columns());
  EXPECT_EQ(tabs.Send(TABM_SETFIRSTVISIBLE, 6), 0);
}

TEST_F(TabsTest, MouseSelectsOnlyWhenReleasedOverThePressedTab) {
  wTabs tabs(nullptr, 3);
  tabs.resize(600, 30);
  for (const char* t : {"One", "Two", "Three"}) tabs.Send(TABM_INSERT, Text(t), -1);
  Record(tabs);
  // Press on the centre of tab two and release on the centre of tab three.
  QPoint two = tabs.TabRect(1).center(), three = tabs.TabRect(2).center();
  Click(tabs, two, three);
  // A release over another tab selects nothing and notifies nothing.
  EXPECT_EQ(tabs.Selection(), 0);
  EXPECT_TRUE(notes.empty());
  Click(tabs, two, two);
  EXPECT_EQ(tabs.Selection(), 1);
  EXPECT_EQ(notes, (std::vector<Note>{{TABN_DESELECTED, 3, 0}, {TABN_SELECTED, 3, 1}}));
}

TEST_F(TabsTest, BadIndexesAreRefusedAndChangeNothing) {
  wTabs tabs(nullptr, 3);
  tabs.resize(600, 30);
  tabs.Send(TABM_INSERT, Text("One"), -1);
  tabs.Send(TABM_INSERT, Text("Zero"), 0);  // 0 inserts first
  EXPECT_EQ(tabs.TabText(0), "Zero");
  EXPECT_EQ(tabs.Selection(), 1);  // the selected tab moved along
  // Index 5 is out of range for two tabs, so every indexed message returns 0 and the count stays
  // at 2.
  for (int message : {TABM_DELETE, TABM_SETTEXTCOLOR, TABM_SETBACKCOLOR, TABM_RESETCOLORS, TABM_SETVALUE, TABM_QUERYVALUE,
                      TABM_SELECT})
    EXPECT_EQ(tabs.Send(message, 5, 1), 0) << message;
  EXPECT_EQ(tabs.Count(), 2);

  // Setting 1 in the high half of the first parameter marks the colour as an RGB value; without
  // it, as in the next call, the value is a colour index.
  EXPECT_EQ(tabs.Send(TABM_SETBACKCOLOR, 0 | (1 << 16), 0x102030), 1);  // RGB
  EXPECT_EQ(tabs.Send(TABM_QUERYBACKCOLOR, 0), 0x102030);
  EXPECT_EQ(tabs.Send(TABM_SETTEXTCOLOR, 0, CLR_RED), 1);  // colour index
  EXPECT_EQ(tabs.Send(TABM_QUERYTEXTCOLOR, 0), 0xFF0000);
  EXPECT_EQ(tabs.Send(TABM_RESETCOLORS, 0), 1);
  // Reset brings back the control's default background.
  EXPECT_EQ(tabs.Send(TABM_QUERYBACKCOLOR, 0), RgbValue(tabs.Colors().background));
  // Each tab keeps one integer value.
  EXPECT_EQ(tabs.Send(TABM_SETVALUE, 1, 42), 1);
  EXPECT_EQ(tabs.Send(TABM_QUERYVALUE, 1), 42);

  // Deleting the selected last tab passes the selection back; deleting the last one leaves none.
  EXPECT_EQ(tabs.Send(TABM_DELETE, 1), 1);
  EXPECT_EQ(tabs.Selection(), 0);
  EXPECT_EQ(tabs.Send(TABM_DELETE, 0), 1);
  EXPECT_EQ(tabs.Send(TABM_QUERYSELECTION), -1);
}

TEST_F(TabsTest, FolderSwapsPagesParksReplacedOnesAndPassesNotificationsOn) {
  // The notifications below carry id 999, not the folder's own 8909.
  wTabFolder folder(nullptr, 8909);
  folder.resize(500, 300);
  for (const char* t : {"A", "B"}) folder.Send(TABM_INSERT, Text(t), -1);
  std::vector<Note> seen;
  folder.onControl = [&](int code, int id, int index) { seen.push_back({code, id, index}); };
  auto* small = new QWidget;
  small->resize(100, 50);
  auto* large = new QWidget;
  large->resize(900, 80);
  // Pages are set per tab index; index 2 does not exist and is refused with 0.
  EXPECT_EQ(folder.Send(TFM_SETPAGE, 0, reinterpret_cast<std::intptr_t>(small)), 1);
  EXPECT_EQ(folder.Send(TFM_SETPAGE, 1, reinterpret_cast<std::intptr_t>(large)), 1);
  EXPECT_EQ(folder.Send(TFM_SETPAGE, 2, reinterpret_cast<std::intptr_t>(large)), 0);
  EXPECT_EQ(folder.Send(TFM_QUERYPAGE, 1), reinterpret_cast<std::intptr_t>(large));
  folder.show();
  QSize area = folder.PageArea()->size();
  // Only the page of the selected tab is visible.
  EXPECT_TRUE(small->isVisible());
  EXPECT_FALSE(large->isVisible());
  // The small page keeps its size, offset by half the free space on each axis.
  EXPECT_EQ(small->pos(), QPoint((area.width() - 100) / 2, (area.height() - 50) / 2));  // centred

  // Selecting tab 1 swaps the pages and passes the tabs' notifications on.
  folder.Send(TABM_SELECT, 1);
  EXPECT_EQ(seen, (std::vector<Note>{{TABN_DESELECTED, 999, 0}, {TABN_SELECTED, 999, 1}}));
  EXPECT_FALSE(small->isVisible());
  EXPECT_TRUE(large->isVisible());
  EXPECT_EQ(large->pos().x(), 0);  // wider than the area: at its origin, own size kept
  EXPECT_EQ(large->width(), 900);

  // A new page for the selected tab parks the old one and shows at once.
  auto* replacement = new QWidget;
  replacement->resize(50, 50);
  // Replacing the page of the selected tab hides the old one and takes it out of the page area at
  // once.
  folder.Send(TFM_SETPAGE, 1, reinterpret_cast<std::intptr_t>(replacement));
  EXPECT_FALSE(large->isVisible());
  EXPECT_TRUE(replacement->isVisible());
  EXPECT_NE(large->parentWidget(), folder.PageArea());
  delete large;  // a replaced page stays its creator's
}

}  // namespace
