#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>
#include <vector>

#include "kit/ObjectRegistry.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/PostTarget.h"
#include "kit/ui/QtDialogService.h"
#include "kit/ui/WindowPlacement.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

using testing_support::ProcessEventsUntil;
using testing_support::TestApp;

namespace {

struct Counted {
  static inline std::atomic<int> alive{0};
  Counted() { ++alive; }
  Counted(const Counted&) { ++alive; }
  Counted(Counted&&) noexcept { ++alive; }
  ~Counted() { --alive; }
};

class ReceivingWidget final : public kit::ui::PostTarget<QWidget> {
 public:
  std::vector<int> ids;
  std::thread::id handledOn;

 protected:
  void OnPosted(kit::PostedMessage& m) override {
    ids.push_back(int(m.mp1));
    handledOn = std::this_thread::get_id();
  }
};

TEST(PostTarget, MessagesFromAnyThreadAreHandledOnTheWindowThread) {
  TestApp();
  auto widget = std::make_unique<ReceivingWidget>();
  kit::WindowRef ref = widget->Ref();
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([ref] {
      for (int i = 0; i < 10; ++i) ref.Post(8713, i, 0, kit::MakePayload(Counted{}));
    });
  for (auto& p : posters) p.join();
  ASSERT_TRUE(ProcessEventsUntil([&] { return widget->ids.size() == 30; }));
  EXPECT_EQ(widget->handledOn, std::this_thread::get_id());
  EXPECT_EQ(Counted::alive.load(), 0);

  // Messages still queued when the window goes are freed with it.
  ref.Post(8713, 1, 0, kit::MakePayload(Counted{}));
  EXPECT_EQ(Counted::alive.load(), 1);
  widget.reset();
  EXPECT_EQ(Counted::alive.load(), 0);
  EXPECT_FALSE(ref.Post(8713, 2, 0, kit::MakePayload(Counted{})));
  EXPECT_EQ(Counted::alive.load(), 0);
}

// Clicks a button of the next message box that is shown.
void ClickWhenShown(QMessageBox::StandardButton which) {
  QTimer::singleShot(10, [which] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box && box->isVisible() && box->button(which)) {
        box->button(which)->click();
        return;
      }
    }
    ClickWhenShown(which);
  });
}

TEST(QtDialogService, ShowsBoxesOnTheWindowThreadForAnyCaller) {
  TestApp();
  kit::ui::QtDialogService service;
  int helpPanel = 0;
  service.SetHelpHandler([&](int panel) {
    helpPanel = panel;
    ClickWhenShown(QMessageBox::Yes);  // the box stays open after Help
  });

  ClickWhenShown(QMessageBox::Cancel);
  EXPECT_EQ(kit::ShowMessage("Exit Ostrail", "Are you sure you want to exit?", kit::MessageButtons::OkCancel),
            kit::MBID_CANCEL);

  // From a background thread: the caller waits while the window thread shows the box.
  std::atomic<int> answer{0};
  std::thread worker([&] {
    kit::MessageBoxRequest r;
    r.title = "Unsent Mail Exists";
    r.text = "There is 1 unsent message in the outbox.";
    r.buttons = kit::MessageButtons::YesNo;
    r.help = kit::HelpButton::Yes;
    r.helpPanel = 42;
    answer = kit::Dialogs().MessageBox(r);
  });
  ClickWhenShown(QMessageBox::Help);
  ASSERT_TRUE(ProcessEventsUntil([&] { return answer != 0; }));
  EXPECT_EQ(helpPanel, 42);
  worker.join();
  EXPECT_EQ(answer.load(), kit::MBID_YES);
}

// The window thread leaving waits for background threads without showing boxes: a question one of
// them asks then, or asked just before, gets the answer of a box closed with Escape instead of
// waiting for ever; nothing is shown later for it.
TEST(QtDialogService, WithdrawnQuestionsAnswerAtOnceWhileTheWindowThreadWaits) {
  TestApp();
  kit::ui::QtDialogService service;
  auto ask = [](kit::MessageButtons buttons) {
    kit::MessageBoxRequest r;
    r.title = "Untrusted Certificate";
    r.text = "Trust it?";
    r.buttons = buttons;
    return kit::Dialogs().MessageBox(r);
  };
  std::atomic<int> before{0};
  std::thread askedBefore([&] { before = ask(kit::MessageButtons::YesNo); });
  // Its question waits for the window thread (or comes after the withdrawal), which does not look at it.
  kit::Dialogs().WithdrawQuestions(true);
  askedBefore.join();
  EXPECT_EQ(before.load(), kit::MBID_NO);
  int during = 0;
  std::thread askedDuring([&] { during = ask(kit::MessageButtons::OkCancel); });
  askedDuring.join();
  EXPECT_EQ(during, kit::MBID_CANCEL);
  kit::Dialogs().WithdrawQuestions(false);
  // The queued call of the first question finds it answered and shows nothing.
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
}

// A question whose cautious answer is named: Enter gives that answer, and so does a service with
// nobody to ask.
TEST(QtDialogService, TheNamedDefaultButtonIsWhatEnterAndNobodyAnswer) {
  TestApp();
  kit::MessageBoxRequest r;
  r.title = "Untrusted Certificate";
  r.text = "Trust it?";
  r.buttons = kit::MessageButtons::YesNo;
  r.defaultButton = kit::MBID_NO;
  kit::ConsoleDialogService console;
  EXPECT_EQ(console.MessageBox(r), kit::MBID_NO);
  r.defaultButton = 0;
  EXPECT_EQ(console.MessageBox(r), kit::MBID_YES);

  kit::ui::QtDialogService service;
  r.defaultButton = kit::MBID_NO;
  QTimer::singleShot(10, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box && box->defaultButton()) box->defaultButton()->click();  // what Enter presses
    }
  });
  EXPECT_EQ(kit::Dialogs().MessageBox(r), kit::MBID_NO);
}

TEST(Mnemonics, TildeBecomesTheQtMarkAndAmpersandsStayVisible) {
  EXPECT_EQ(kit::ui::MnemonicText("~Reply"), "&Reply");
  EXPECT_EQ(kit::ui::MnemonicText("E~xit..."), "E&xit...");
  EXPECT_EQ(kit::ui::MnemonicText("Save & ~Close"), "Save && &Close");
  EXPECT_EQ(kit::ui::MnemonicText("No mark"), "No mark");
  EXPECT_EQ(kit::ui::DisplayText("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(kit::ui::DisplayText("caf\xE9"), QString::fromLatin1("caf\xE9"));
}

TEST(WindowPlacement, StoresTheLowerLeftCornerAndRestoresOnScreen) {
  TestApp();
  testing_support::TempDir dir;
  kit::Profile profile(dir / "OSTRC.INI");
  QWidget first;
  EXPECT_FALSE(kit::ui::RestoreWindowPlacement(profile, &first, "Main"));
  EXPECT_EQ(kit::ui::HasStoredSize(profile, "Main"), 0u);

  ASSERT_TRUE(kit::ui::RestoreWindowPlacement(profile, &first, "Main", QSize(300, 200), QPoint(100, 50)));
  EXPECT_EQ(first.size(), QSize(300, 200));
  ASSERT_TRUE(kit::ui::SaveWindowPlacement(profile, &first, "Main"));
  auto pos = profile.QueryIntPair("Main", "POS");
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->first, 100);
  EXPECT_EQ(pos->second, 50);
  EXPECT_EQ(kit::ui::HasStoredSize(profile, "Main"), 8u);

  QWidget second;
  ASSERT_TRUE(kit::ui::RestoreWindowPlacement(profile, &second, "Main"));
  EXPECT_EQ(second.geometry(), first.geometry());

  // A position far off the desktop comes back so that the window can be reached.
  profile.WriteIntPair("Lost", "SIZE", 300, 200);
  profile.WriteIntPair("Lost", "POS", -5000, 99999);
  QWidget lost;
  ASSERT_TRUE(kit::ui::RestoreWindowPlacement(profile, &lost, "Lost"));
  QRect desktop = lost.screen()->availableGeometry();
  EXPECT_TRUE(lost.geometry().intersects(desktop));
  EXPECT_GE(lost.geometry().top(), desktop.top());
}

}  // namespace
