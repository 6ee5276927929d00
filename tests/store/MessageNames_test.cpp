// Message file names: unique, in creation order, never waiting, whatever the clock does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "kit/Clock.h"
#include "kit/Directory.h"
#include "kit/Process.h"
#include "store/MessageFileName.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

constexpr std::time_t kStamp = 0x30E73210;

std::string Stamp(std::int64_t stamp, const char* extension = "RCV") {
  char name[32];
  std::snprintf(name, sizeof name, "%08lX.%s", static_cast<unsigned long>(stamp), extension);
  return name;
}

// The real clock, counting the sleeps that nothing should take.
class CountingClock final : public kit::Clock {
 public:
  std::time_t Now() const override { return m_real.Now(); }
  std::int64_t Milliseconds() const override { return m_real.Milliseconds(); }
  void Sleep(std::chrono::milliseconds d) override {
    ++sleeps;
    m_real.Sleep(d);
  }
  std::atomic<int> sleeps{0};

 private:
  kit::RealClock m_real;
};

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(UniqueMessageName, FollowsTheClockInAFreshDirectoryAndNeverWaitsWithinASecond) {
  TempDir dir;
  const std::string prefix = dir.Path() + "/";
  kit::VirtualClock clock(kStamp);
  std::string name;
  ASSERT_EQ(store::UniqueMessageName(name, prefix, "RCV", clock), 0);
  EXPECT_EQ(name, prefix + Stamp(kStamp));
  // Not created: a second name in the same second still comes after it, across extensions.
  ASSERT_EQ(store::UniqueMessageName(name, prefix, "OUT", clock), 0);
  EXPECT_EQ(name, prefix + Stamp(kStamp + 1, "OUT"));
  EXPECT_EQ(clock.SleepCalls(), 0);
  // Once the clock has passed them, names follow it again.
  clock.Set(kStamp + 100);
  ASSERT_EQ(store::UniqueMessageName(name, prefix, "RCV", clock), 0);
  EXPECT_EQ(name, prefix + Stamp(kStamp + 100));
}

TEST(UniqueMessageName, ClockSetBackAnHourContinuesAfterTheNewestNameInOrder) {
  TempDir dir;
  // Received and outgoing names in any letter case count; names that are no stamps do not.
  dir.WriteAll({{Stamp(kStamp), "a"},
                {"30e7321a.out", "b"},
                {"30E73215.Rcv", "c"},
                {"UFILEERR.RCV", "d"},
                {"FFFFFFFF.txt", "e"},
                {"FFFFFFF.RCV", "f"},
                {"FFFFFFFFF.RCV", "g"},
                {"FFFFFFFG.RCV", "h"},
                {"ostr.ndx", ""}});
  const std::string prefix = dir.Path() + "/";
  kit::VirtualClock clock(kStamp - 3600);
  std::vector<std::string> names;
  for (const char* extension : {"RCV", "OUT", "RCV"}) {
    std::string path;
    const int fd = store::CreateMessageFile(path, prefix, extension, clock);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    names.push_back(BaseName(path));
  }
  EXPECT_EQ(names, (std::vector<std::string>{Stamp(kStamp + 0xB), Stamp(kStamp + 0xC, "OUT"), Stamp(kStamp + 0xD)}));
  EXPECT_EQ(clock.SleepCalls(), 0);
  EXPECT_EQ(clock.Now(), kStamp - 3600);  // nothing waited for the clock to catch up
  EXPECT_EQ(dir.Read(Stamp(kStamp)), "a");
}

TEST(UniqueMessageName, BurstOfAThousandWithTheRealClockIsUniqueInOrderAndNeverSleeps) {
  TempDir dir;
  CountingClock clock;
  const std::time_t before = clock.Now();
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    std::string path;
    const int fd = store::CreateMessageFile(path, dir.Path() + "/", "RCV", clock);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    names.push_back(BaseName(path));
  }
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 1000u);
  EXPECT_GE(names.front(), Stamp(before));
  EXPECT_EQ(names.back(), Stamp(store::MessageStamp(names.front()) + 999));  // one second apart, no gaps
  EXPECT_EQ(kit::ListDirectory(dir.Path()), names);
}

// The retrieval thread, a local import and the window thread may name files in one directory at
// once, even by differently spelt paths.
TEST(UniqueMessageName, ThreadsSharingADirectoryGetUniqueNamesEachInOrder) {
  TempDir dir;
  CountingClock clock;
  const std::vector<std::string> prefixes{dir.Path() + "/", dir.Path() + "/./", dir.Path() + "//", dir.Path() + "/"};
  std::vector<std::vector<std::string>> made(prefixes.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < prefixes.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::string path;
        const int fd = store::CreateMessageFile(path, prefixes[t], t % 2 ? "OUT" : "RCV", clock);
        if (fd < 0) return;
        ::close(fd);
        made[t].push_back(path.substr(path.size() - 12, 8));
      }
    });
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& names : made) {
    EXPECT_EQ(names.size(), 200u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    all.insert(names.begin(), names.end());
  }
  EXPECT_EQ(all.size(), 800u);  // no stamp twice, whatever the extension
  EXPECT_EQ(clock.sleeps, 0);
}

TEST(UniqueMessageName, NameTakenByAnotherProgramAfterTheLookIsPassedOverAndKept) {
  TempDir dir;
  const std::string prefix = dir.Path() + "/";
  dir.Write("theirs", "theirs\n");
  kit::VirtualClock clock(kStamp);
  std::string first;
  ASSERT_EQ(store::UniqueMessageName(first, prefix, "RCV", clock), 0);  // the directory is scanned
  // Another program makes the next name before our look...
  ASSERT_EQ(kit::RunProgram({"/bin/cp", "/dev/null", prefix + Stamp(kStamp + 1)}), 0);
  // ...and the one after that between our look and our create.
  std::vector<std::string> tried;
  std::string placed;
  const int result = store::PlaceMessageFile(placed, prefix, "RCV", clock, [&](const std::string& name) {
    tried.push_back(BaseName(name));
    if (tried.size() == 1 && kit::RunProgram({"/bin/cp", dir / "theirs", name}) != 0) return EIO;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(tried, (std::vector<std::string>{Stamp(kStamp + 2), Stamp(kStamp + 3)}));
  EXPECT_EQ(placed, prefix + Stamp(kStamp + 3));
  EXPECT_EQ(dir.Read(Stamp(kStamp + 2)), "theirs\n");
  EXPECT_EQ(clock.SleepCalls(), 0);
}

TEST(UniqueMessageName, StampsRunningOutFailClearlyAndOverwriteNothing) {
  TempDir dir;
  const std::string prefix = dir.Path() + "/";
  dir.Write("FFFFFFFE.RCV", "earlier mail");
  kit::VirtualClock clock(kStamp);
  std::string path;
  int fd = store::CreateMessageFile(path, prefix, "RCV", clock);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(path, prefix + "FFFFFFFF.RCV");
  fd = store::CreateMessageFile(path, prefix, "RCV", clock);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EOVERFLOW);
  EXPECT_TRUE(path.empty());
  std::string name = "x";
  EXPECT_EQ(store::UniqueMessageName(name, prefix, "OUT", clock), -1);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(dir.Read("FFFFFFFE.RCV"), "earlier mail");
  EXPECT_EQ(kit::ListDirectory(dir.Path()), (std::vector<std::string>{"FFFFFFFE.RCV", "FFFFFFFF.RCV"}));

  // A clock past the last stamp (the year 2106) names nothing rather than wrap to the start.
  TempDir fresh;
  kit::VirtualClock late(static_cast<std::time_t>(store::kLastMessageStamp) + 1);
  EXPECT_EQ(store::UniqueMessageName(name, fresh.Path() + "/", "RCV", late), -1);
  // A directory that is not there has no name to give.
  EXPECT_EQ(store::UniqueMessageName(name, fresh.Path() + "/missing/", "RCV", clock), -1);
}

TEST(MessageStamp, ReadsOnlyNamesThisProgramGives) {
  EXPECT_EQ(store::MessageStamp("30E73210.RCV"), 0x30E73210);
  EXPECT_EQ(store::MessageStamp("30e73210.out"), 0x30E73210);
  EXPECT_EQ(store::MessageStamp("FFFFFFFF.Rcv"), 0xFFFFFFFFll);
  for (const char* other : {"UFILEERR.RCV", "30E7321.RCV", "30E732100.RCV", "30E73210.NDX", "30E73210RCV", "-0E73210.RCV",
                            "30E73210.RCV.tmp", ""})
    EXPECT_EQ(store::MessageStamp(other), -1) << other;
}

}  // namespace
