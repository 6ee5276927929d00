/*
 * Exercises the threading kit: a mutex semaphore used as a one-pass turnstile and as a nesting
 * lock tied to its owner, a virtual clock that either jumps forward on Sleep or blocks until the
 * test advances it, posting to a recording window through a reference that outlives the window,
 * and the name-keyed object registry. Worker threads report progress through atomics. Before each
 * step the main thread polls Waiting() or Sleepers() with short sleeps, so every assertion runs
 * while the other thread is known to be blocked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/Clock.h"
#include "kit/MutexSemaphore.h"
#include "kit/ObjectRegistry.h"
#include "kit/Thread.h"
#include "support/RecordingWindow.h"

using namespace std::chrono_literals;

namespace {

TEST(MutexSemaphore, ReleaseAndRequestAgainLetsTheWaitingThreadTakeOnePass) {
  // The turnstile: the window thread holds the gate; each turn lets the worker run exactly one pass,
  // however fast the worker loops.
  bMutexSemaphore gate;
  // The main thread takes the gate first, so the worker blocks in its first Request until a turn
  // hands the gate over.
  gate.Request();
  std::atomic<int> passes{0};
  std::atomic<bool> stop{false};
  bThread worker("gate", [&] {
    while (!stop) {
      gate.Request();
      // Checked again after the gate is won: the last Release below wakes the worker only so it
      // can see stop and leave, and that pass must not count.
      if (!stop) ++passes;
      gate.Release();
    }
  });
  for (int turn = 1; turn <= 5; ++turn) {
    while (gate.Waiting() == 0) std::this_thread::sleep_for(1ms);
    // The expected count shows the behaviour: ReleaseAndRequestAgain returns only after the
    // waiting worker has taken and given back the gate, so after turn 3 passes is exactly 3.
    ASSERT_TRUE(gate.ReleaseAndRequestAgain());
    EXPECT_EQ(passes.load(), turn);
  }
  stop = true;
  // Without this Release the worker stays blocked in Request and Join never returns.
  gate.Release();
  worker.Join();
}

TEST(MutexSemaphore, NestsForTheOwnerAndRefusesReleaseByOthers) {
  bMutexSemaphore sem;
  sem.Request();
  // A second Request by the owner nests instead of blocking, so two Releases are needed before
  // another thread can take it.
  sem.Request();
  bool otherGot = true, otherReleased = true;
  std::thread([&] {
    // The 20 ms timeout turns the refusal into a false result instead of a hung test.
    otherGot = sem.Request(20ms);
    otherReleased = sem.Release();
  }).join();
  EXPECT_FALSE(otherGot);
  EXPECT_FALSE(otherReleased);
  EXPECT_TRUE(sem.Release());
  EXPECT_TRUE(sem.IsOwnedByCurrentThread());
  EXPECT_TRUE(sem.Release());
  EXPECT_FALSE(sem.IsOwnedByCurrentThread());
  std::thread([&] {
    otherGot = sem.TryRequest();
    sem.Release();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(VirtualClock, SleepAdvancesOrWaitsForTheTest) {
  kit::VirtualClock clock(1000);
  clock.Sleep(1500ms);
  // In the default mode Sleep moves virtual time itself: 1500 ms from a start of 1000 seconds
  // gives Now() of 1001 (whole seconds) and Milliseconds() of 1001500.
  EXPECT_EQ(clock.Now(), 1001);
  EXPECT_EQ(clock.Milliseconds(), 1001500);

  // In WaitForAdvance mode Sleep blocks until the test moves time on, so each tick happens only
  // after an Advance.
  kit::VirtualClock stepped(0, kit::VirtualClock::SleepMode::WaitForAdvance);
  std::atomic<int> ticks{0};
  bThread loop("ticker", [&] {
    for (int i = 0; i < 3; ++i) {
      stepped.Sleep(200ms);
      ++ticks;
    }
  });
  for (int i = 1; i <= 3; ++i) {
    while (stepped.Sleepers() == 0) std::this_thread::sleep_for(1ms);
    // Checked while the ticker is asleep, when it has finished exactly i-1 sleeps.
    EXPECT_EQ(ticks.load(), i - 1);
    stepped.Advance(200ms);
    while (ticks.load() < i) std::this_thread::sleep_for(1ms);
  }
  loop.Join();
  // Three advances of 200 ms from zero give 600.
  EXPECT_EQ(stepped.Milliseconds(), 600);
}

struct Text {
  std::string value;
};

TEST(Window, PostsCarryOwnedPayloadsAndPostsToAGoneWindowAreDropped) {
  auto window = std::make_unique<testing_support::RecordingWindow>();
  kit::WindowRef ref = window->Ref();
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([ref, t] {
      // Four threads of 25 posts each give the 100 messages checked below.
      for (int i = 0; i < 25; ++i) ref.Post(8713, t, i, kit::MakePayload(Text{"status"}));
    });
  for (auto& p : posters) p.join();
  auto messages = window->Take();
  ASSERT_EQ(messages.size(), 100u);
  ASSERT_NE(messages[0].PayloadAs<Text>(), nullptr);
  EXPECT_EQ(messages[0].PayloadAs<Text>()->value, "status");
  // PayloadAs gives null when asked for a type other than the one stored.
  EXPECT_EQ(messages[0].PayloadAs<int>(), nullptr);

  window.reset();
  EXPECT_FALSE(ref.Alive());
  EXPECT_FALSE(ref.Post(8713, 0, 0, kit::MakePayload(Text{"lost"})));  // freed, not leaked
}

TEST(ObjectRegistry, MissingNamesAndOtherTypesReadAsEmpty) {
  auto& reg = kit::ObjectRegistry::Instance();
  int book = 1, other = 2;
  reg.PutObject("AddressBook", &book);
  EXPECT_EQ(reg.GetObject<int>("AddressBook"), &book);
  EXPECT_EQ(reg.GetObject<double>("AddressBook"), nullptr);
  EXPECT_EQ(reg.GetObject<int>("Templates"), nullptr);
  reg.PutObject("AddressBook", &other);
  // Removal also names the pointer, so removing the older pointer leaves the newer registration in
  // place.
  reg.RemoveObject("AddressBook", &book);  // a newer registration stays
  EXPECT_EQ(reg.GetObject<int>("AddressBook"), &other);
  reg.RemoveObject("AddressBook", &other);
  EXPECT_EQ(reg.GetObject<int>("AddressBook"), nullptr);
}

}  // namespace
