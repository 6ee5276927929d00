/*
 * Checks the status bar at 800 pixels wide: the send panel lies past 380 and inside the bar, and
 * the mail gauge appears only once a progress is set, changes only on a new ten and hides at -1.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QProgressBar>

#include "support/QtTestApp.h"
#include "shell/ui/StatusBar.h"

namespace {

TEST(StatusBar, PanelsShareTheWidthAndGaugesFollowTheRule) {
  testing_support::TestApp();
  shell::ui::StatusBar bar;
  bar.resize(800, bar.height());
  bar.show();
  // Lets the layout run, so the panels' geometry is set before it is read.
  QApplication::processEvents();
  EXPECT_GT(bar.SendPanel()->x(), 380);
  EXPECT_LT(bar.SendPanel()->geometry().right(), 800);

  bar.SetMailText("Retrieving message #1 of 3 ...");
  EXPECT_EQ(bar.MailText(), "Retrieving message #1 of 3 ...");
  EXPECT_FALSE(bar.MailGauge()->isVisible());
  bar.SetMailProgress(12);
  EXPECT_TRUE(bar.MailGauge()->isVisible());
  EXPECT_EQ(bar.MailGauge()->value(), 12);
  bar.SetMailProgress(15);
  EXPECT_EQ(bar.MailGauge()->value(), 12);  // not a new ten
  // 12 and 15 share the tens digit 1, so 15 was ignored; 23 starts ten 2 and is shown.
  bar.SetMailProgress(23);
  EXPECT_EQ(bar.MailGauge()->value(), 23);
  bar.SetMailProgress(-1);
  EXPECT_FALSE(bar.MailGauge()->isVisible());
  EXPECT_FALSE(bar.SendGauge()->isVisible());
  // The gauge sits at the right end of its panel.
  bar.SetSendProgress(50);
  EXPECT_GT(bar.SendGauge()->x(), bar.SendPanel()->width() / 2);
}

}  // namespace
