/*
 * Tests how BaseForm keeps a form's placement in the program profile: the size is stored once the
 * form reports itself initialised after being shown, a later resize stores it again but a move
 * alone does not, and a new form with the same name opens at the stored size. A form with an empty
 * name never writes the profile. UM_LAYOUT posted to a form reaches its Layout override through
 * the event queue. The fixture registers a ProgramProfile in a temporary directory for each test
 * and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "kit/ObjectRegistry.h"
#include "shell/ProgramProfile.h"
#include "shell/WindowMessages.h"
#include "shell/ui/BaseForm.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

using testing_support::ProcessEventsUntil;
using testing_support::TempDir;
using testing_support::TestApp;

namespace {

// Sized 320 by 240 before FinishInitialisation, which is the width the first stored size must
// show. layouts counts Layout calls made with a true flag.
class Form final : public shell::ui::BaseForm {
 public:
  explicit Form(std::string name) : BaseForm(nullptr, std::move(name)) {
    resize(320, 240);
    FinishInitialisation();
  }
  int layouts = 0;

 protected:
  bool Layout(bool flag) override {
    if (flag) ++layouts;
    return true;
  }
};

class BaseFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // The forms under test reach their placement store through this registration, so it must be in
    // place before any Form is built.
    kit::ObjectRegistry::Instance().PutObject(shell::kProgramProfileObject, &profile);
  }
  void TearDown() override { kit::ObjectRegistry::Instance().RemoveObject(shell::kProgramProfileObject, &profile); }
  TempDir dir;
  shell::ProgramProfile profile{dir / "OSTRC.INI"};
};

TEST_F(BaseFormTest, ANewPlacementIsStoredRightAfterTheFormIsReady) {
  Form form("PickFolder");
  form.show();
  // Right after show the form is not yet initialised and nothing is stored; both happen later from
  // the event loop.
  EXPECT_FALSE(form.Initialised());
  EXPECT_FALSE(profile.ReadSize("PickFolder"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return profile.ReadSize("PickFolder").has_value(); }));
  EXPECT_TRUE(form.Initialised());
  EXPECT_EQ(profile.ReadSize("PickFolder")->width, 320);

  // A move alone stores nothing; a size change does.
  auto pos = profile.ReadPos("PickFolder");
  // The position read before the move is still what the profile holds afterwards.
  form.move(form.x() + 30, form.y() + 30);
  QApplication::processEvents();
  EXPECT_EQ(profile.ReadPos("PickFolder")->x, pos->x);
  form.resize(400, 300);
  ASSERT_TRUE(ProcessEventsUntil([&] { return profile.ReadSize("PickFolder")->width == 400; }));

  // Post goes through the event queue, so the count is checked only after events are processed.
  form.Post(shell::UM_LAYOUT);
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.layouts == 1; }));

  // The next opening takes the stored size.
  Form again("PickFolder");
  // The new form is never shown; its width is the stored 400, not the 320 its constructor resized
  // it to.
  EXPECT_EQ(again.width(), 400);
}

TEST_F(BaseFormTest, AFormWithoutAPlacementNameNeverWritesTheProfile) {
  Form form("");
  form.show();
  // Two rounds of events after the resize give any queued save the chance to run before the
  // profile is checked for having no sections at all.
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.Initialised(); }));
  form.resize(500, 500);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(profile.Profile().Applications().empty());
}

}  // namespace
