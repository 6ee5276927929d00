/*
 * Checks that a BaseForm stores its size and position in a placement profile, which it finds
 * through the object registry, once it is initialised, and that a later form of the same name
 * takes the stored size. Before each test the fixture registers a Profile kept in a temporary
 * directory under the placement key, and it removes it afterwards. The Form subclass calls
 * FinishInitialisation in its constructor and counts Layout calls made with a true flag.
 * Initialisation and storing happen through the event loop, so the tests poll with
 * ProcessEventsUntil instead of checking right after an action.
 */
#include <gtest/gtest.h>

#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

using testing_support::ProcessEventsUntil;
using testing_support::TempDir;
using testing_support::TestApp;

namespace {

class Form final : public kit::ui::BaseForm {
 public:
  explicit Form(std::string name) : BaseForm(nullptr, std::move(name)) {
    resize(320, 240);
    FinishInitialisation();
  }
  int layouts = 0;

 protected:
  bool Layout(bool flag) override {
    // Counts only calls with a true flag; posting UM_LAYOUT is expected to produce exactly one.
    if (flag) ++layouts;
    return true;
  }
};

class BaseFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, &profile);
  }
  // Removal names the same pointer, so the singleton keeps no pointer to this test's profile once
  // it is destroyed.
  void TearDown() override { kit::ObjectRegistry::Instance().RemoveObject(kit::ui::kPlacementProfileObject, &profile); }
  TempDir dir;
  kit::Profile profile{dir / "OSTRC.INI"};
};

TEST_F(BaseFormTest, ANewPlacementIsStoredRightAfterTheFormIsReady) {
  Form form("PickFolder");
  form.show();
  // Initialisation finishes only inside the event loop, so nothing is stored straight after show.
  EXPECT_FALSE(form.Initialised());
  EXPECT_FALSE(profile.QueryIntPair("PickFolder", "SIZE"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return profile.QueryIntPair("PickFolder", "SIZE").has_value(); }));
  EXPECT_TRUE(form.Initialised());
  EXPECT_EQ(profile.QueryIntPair("PickFolder", "SIZE")->first, 320);

  // A move alone stores nothing; a size change does.
  auto pos = profile.QueryIntPair("PickFolder", "POS");
  form.move(form.x() + 30, form.y() + 30);
  QApplication::processEvents();
  // A move alone leaves POS in the profile unchanged.
  EXPECT_EQ(profile.QueryIntPair("PickFolder", "POS")->first, pos->first);
  form.resize(400, 300);
  ASSERT_TRUE(ProcessEventsUntil([&] { return profile.QueryIntPair("PickFolder", "SIZE")->first == 400; }));

  form.Post(kit::ui::UM_LAYOUT);
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.layouts == 1; }));

  // The next opening takes the stored size.
  Form again("PickFolder");
  // The constructor already applies the stored width of 400, before any show.
  EXPECT_EQ(again.width(), 400);
}

TEST_F(BaseFormTest, AFormWithoutAPlacementNameNeverWritesTheProfile) {
  Form form("");
  form.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.Initialised(); }));
  form.resize(500, 500);
  QApplication::processEvents();
  QApplication::processEvents();
  // With an empty placement name no profile section is ever created, even after a resize.
  EXPECT_TRUE(profile.Applications().empty());
}

}  // namespace
