/*
 * Checks the hint bubble attached to a button in an active window. An enter event on the owner
 * starts the bubble's show delay, and a click, leaving the owner, the hide delay or deleting the
 * owner ends it. The constructor's last two numbers are the show and hide delays in milliseconds.
 * The bubble's size follows its text lines, and its pointer touches the owner.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "controls/ui/HintBubble.h"
#include "support/QtTestApp.h"

using namespace controls::ui;
using testing_support::ProcessEventsUntil;
using testing_support::TestApp;

namespace {

class HintBubbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 100);
    button = new QPushButton("B", &window);
    button->setGeometry(10, 10, 30, 30);
    window.show();
    window.activateWindow();
    // The bubble only appears over the active window, so each test starts from an active one.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.isActiveWindow(); }));
  }
  void Enter() {
    // Sends the enter event straight to the button, as the pointer crossing its edge would.
    QEnterEvent enter(QPointF(5, 5), button->mapTo(&window, QPointF(5, 5)), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
  }
  // Milliseconds until the bubble shows, or -1 when it does not within the limit.
  int TimeToShow(wHintBubble& bubble, int limitMs) {
    QElapsedTimer t;
    t.start();
    Enter();
    if (!ProcessEventsUntil([&] { return bubble.isVisible(); }, limitMs)) return -1;
    return int(t.elapsed());
  }
  QApplication& app = TestApp();
  QWidget window;
  QPushButton* button = nullptr;
};

TEST_F(HintBubbleTest, ThreeLinesOfEqualHeightAndTheWidthOfTheLongestPlusSeven) {
  // A show delay of 0 makes the bubble visible during Enter itself, with no event processing.
  wHintBubble bubble(button, 20480, "Create a\nnew message\nnow", wHintBubble::kToolbarStyle, QPoint(30, 0), 0, 0);
  Enter();
  ASSERT_TRUE(bubble.isVisible());
  QFontMetrics fm(bubble.font());
  // The width is the widest line plus 7.
  int w = std::max({fm.horizontalAdvance("Create a"), fm.horizontalAdvance("new message"), fm.horizontalAdvance("now")});
  EXPECT_EQ(bubble.width(), w + 7);
  ASSERT_EQ(bubble.LineRects().size(), 3u);
  for (const QRect& r : bubble.LineRects()) EXPECT_EQ(r.height(), fm.height());
  // The height holds the three lines, one more line and 6 pixels.
  EXPECT_EQ(bubble.height(), 3 * fm.height() + fm.height() + 6);
  // The pointer's tip touches the anchor: the owner's lower-right corner.
  QPoint tip = bubble.mapToGlobal(bubble.Pointer().point(1));
  EXPECT_EQ(tip, button->mapToGlobal(QPoint(30, 30)));
}

TEST_F(HintBubbleTest, AppearsAfterTheDelayAndHidesOnClickOrLeaving) {
  wHintBubble bubble(button, 20480, "Hint", wHintBubble::kToolbarStyle, QPoint(30, 0), wHintBubble::ShowDelayFor(0),
                     wHintBubble::kToolbarHideDelay);
  // Delay index 0 gives 300 ms, and index 2 gives 2000 ms.
  EXPECT_EQ(bubble.ShowDelay(), 300);
  EXPECT_EQ(wHintBubble::ShowDelayFor(2), 2000);
  int shownAfter = TimeToShow(bubble, 3000);
  // The 50 ms margin below the 300 ms delay allows for timer slack.
  EXPECT_GE(shownAfter, 250);
  EXPECT_EQ(bubble.HideDelay(), 15000);

  bool clicked = false;
  QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
  // A press and release on the owner hide the bubble.
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(button, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                 Qt::NoButton, {});
  QApplication::sendEvent(button, &up);
  EXPECT_FALSE(bubble.isVisible());
  EXPECT_TRUE(clicked);  // the click still reaches the button

  // A show delay of zero means the leave check needs no waiting.
  bubble.SetDelays(0, 15000);
  Enter();
  ASSERT_TRUE(bubble.isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(bubble.isVisible());
}

TEST_F(HintBubbleTest, HidesItselfAfterTheHideDelayAndGoesWithItsOwner) {
  QPointer<wHintBubble> bubble =
      new wHintBubble(button, 20481, "Hint", wHintBubble::kToolbarStyle, QPoint(30, 0), 0, 100);
  Enter();
  ASSERT_TRUE(bubble->isVisible());
  // With a 100 ms hide delay, the bubble hides itself without any leave or click.
  EXPECT_TRUE(ProcessEventsUntil([&] { return !bubble->isVisible(); }, 2000));
  delete button;
  button = nullptr;
  // Deleting the owner destroys the bubble, possibly only once events are processed, so the test
  // waits.
  EXPECT_TRUE(ProcessEventsUntil([&] { return bubble.isNull(); }));
}

TEST_F(HintBubbleTest, NothingOverAWindowThatIsNotActive) {
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(ProcessEventsUntil([&] { return other.isActiveWindow(); }));
  // The bubble is made after another window became active, so Enter on the button shows nothing.
  wHintBubble bubble(button, 20480, "Hint", wHintBubble::kToolbarStyle, QPoint(30, 0), 0, 0);
  Enter();
  EXPECT_FALSE(bubble.isVisible());
}

}  // namespace
