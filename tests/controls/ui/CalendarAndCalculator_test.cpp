/*
 * Drives the calculator and calendar tool windows through real Qt widgets and events. Buttons are
 * clicked, typed text is sent as key events, message boxes are captured by ScriptedDialogs, and
 * window state is stored in a profile file inside a temporary directory. Both windows also save a
 * picture of themselves for inspection.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "controls/ui/CalcWin.h"
#include "controls/ui/CalendarWin.h"
#include "kit/Profile.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using controls::ui::CalcWin;
using controls::ui::CalendarWin;
using testing_support::ProcessEventsUntil;
using testing_support::TempDir;
using testing_support::TestApp;

// The environment variable overrides the build's SCREENSHOT_DIR.
std::string PictureDir() {
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  return bin ? bin : SCREENSHOT_DIR;
}

class ToolWindows : public ::testing::Test {
 protected:
  // Makes sure the application object exists before any widget is made.
  void SetUp() override { TestApp(); }
  TempDir dir;
  // The profile lives in the temporary directory, so stored placement and visibility start empty
  // in every test.
  kit::Profile profile{dir / "OSTRC.INI"};
  testing_support::ScriptedDialogs dialogs;
};

// Clicks the button for each character; the assertions stop at a character with no key code or no
// button.
void Click(CalcWin& calc, const std::string& keys) {
  for (char c : keys) {
    int key = controls::Calculator::KeyOfChar(c);
    ASSERT_NE(key, 0) << c;
    QPushButton* button = calc.Key(key);
    ASSERT_TRUE(button) << c;
    button->click();
  }
}

// Sends only key presses that carry text and key code 0, so the window must act on the typed
// character.
void Type(QWidget& window, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&window, &press);
  }
}

TEST_F(ToolWindows, CalculatorButtonsAndKeysEvaluateWithPrecedence) {
  bool closed = false;
  // The callback reports that the window was closed.
  CalcWin calc(profile, [&] { closed = true; });
  calc.show();
  EXPECT_EQ(calc.DisplayText(), "0");
  Click(calc, "1+2*3=");
  EXPECT_EQ(calc.DisplayText(), "7");
  Type(calc, "2*3+4=");
  EXPECT_EQ(calc.DisplayText(), "10");
  Type(calc, "6*+2=");
  EXPECT_EQ(calc.DisplayText(), "12") << "the second operator is ignored";
  EXPECT_TRUE(dialogs.Boxes().empty());
  calc.grab().save(QString::fromStdString(PictureDir() + "/calculator.png"));
  calc.close();
  EXPECT_TRUE(closed);
}

TEST_F(ToolWindows, CalculatorRefusesDivisionAndRemainderByZero) {
  CalcWin calc(profile, {});
  for (const char* keys : {"7/0=", "7%0="}) {
    Click(calc, keys);
    EXPECT_EQ(calc.DisplayText(), "0") << keys;
  }
  // Each refused division raises one error box.
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Attempt to divide by 0");
  }
  Click(calc, "5+1=");
  EXPECT_EQ(calc.DisplayText(), "6") << "the calculator goes on working";
}

TEST_F(ToolWindows, CalculatorRadixEnablesDigitsAndShowsTheValueAgain) {
  CalcWin calc(profile, {});
  calc.RadixButton(controls::CK_BINARY)->click();
  // Binary leaves only digits 0 and 1 enabled.
  for (int d = 0; d < 16; ++d) EXPECT_EQ(calc.Key(controls::CK_DIGIT_0 + d)->isEnabled(), d < 2) << d;
  Type(calc, "11111111");
  Type(calc, "2a9");  // disabled digits do nothing
  EXPECT_EQ(calc.DisplayText(), "11111111");
  calc.RadixButton(controls::CK_HEX)->click();
  // Eight ones make 255, shown in hexadecimal as FF and in octal as 377 below.
  EXPECT_EQ(calc.DisplayText(), "FF");
  for (int d = 0; d < 16; ++d) EXPECT_TRUE(calc.Key(controls::CK_DIGIT_0 + d)->isEnabled()) << d;
  calc.RadixButton(controls::CK_OCTAL)->click();
  EXPECT_EQ(calc.DisplayText(), "377");
  EXPECT_FALSE(calc.Key(controls::CK_DIGIT_0 + 8)->isEnabled());
}

TEST_F(ToolWindows, CalendarTogglesAndRemembersWhereAndWhetherItWasShown) {
  QWidget main;
  {
    CalendarWin calendar(profile, &main);
    EXPECT_FALSE(calendar.isVisible()) << "never shown before";
    // The calendar starts its weeks on Sunday and uses short day names.
    EXPECT_EQ(calendar.Calendar()->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar.Calendar()->locale().dayName(7, QLocale::ShortFormat), "Sun");
    calendar.Toggle();
    EXPECT_TRUE(calendar.isVisible());
    // Each Toggle writes the shown state to the profile at once.
    EXPECT_EQ(profile.QueryInt(CalendarWin::kShownApp, "."), 1);
    calendar.move(123, 145);
    // The window system may apply the move later, so the test waits for it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return calendar.pos() == QPoint(123, 145); }));
    QApplication::processEvents();
    calendar.grab().save(QString::fromStdString(PictureDir() + "/calendar.png"));
    calendar.Toggle();
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(profile.QueryInt(CalendarWin::kShownApp, "."), 0);
    calendar.Toggle();
    calendar.close();  // closing hides it and keeps the window
    EXPECT_FALSE(calendar.isVisible());
    // Closing writes the hidden state too.
    EXPECT_EQ(profile.QueryInt(CalendarWin::kShownApp, "."), 0);
  }
  // With the stored flag set, a new window shows itself while it is being constructed.
  profile.WriteInt(CalendarWin::kShownApp, ".", 1);
  CalendarWin again(profile, &main);
  EXPECT_TRUE(again.isVisible()) << "shown when it was left shown";
  // Within the frame's border: the shared placement code stores the client area's corner.
  ASSERT_TRUE(ProcessEventsUntil([&] { return (again.pos() - QPoint(123, 145)).manhattanLength() <= 8; }))
      << "at the place it was moved to, not " << again.pos().x() << "," << again.pos().y();
}

}  // namespace
