/*
 * Tests OpenedCopies, which keeps per-open subdirectories under one private parent. NewDirectory
 * makes a fresh 0700 subdirectory and tightens a loosened parent back to 0700. DefaultParent takes
 * the parent from XDG_RUNTIME_DIR or TMPDIR. RemoveStale deletes old entries without following
 * links. Each test builds its tree in a TempDir and backdates entries with Age. A parent that is a
 * link, a plain file or owned by another user is refused by both calls, with -1 or an empty path
 * and an error message.
 */
#include "kit/OpenedCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/ScopedEnvironment.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using namespace std::chrono_literals;

// Sets an entry's modification time `age` before now, without following a link.
void Age(const std::string& path, std::chrono::seconds age) {
  // Index 0 is the access time and index 1 the modification time; both get whole seconds, now
  // minus age.
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - age.count();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// lstat reports the entry itself. The 07777 mask keeps the setuid, setgid and sticky bits, so any
// stray bit fails a comparison with 0700.
int Permissions(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(OpenedCopies, NewDirectoriesArePrivateInAPrivateParent) {
  TempDir dir;
  OpenedCopies copies(dir / "open");
  std::string error;
  // NewDirectory returns the new path, or an empty string with a message in error.
  std::string first = copies.NewDirectory(error);
  std::string second = copies.NewDirectory(error);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), dir / "open");
  EXPECT_EQ(Permissions(dir / "open"), 0700);
  EXPECT_EQ(Permissions(first), 0700);

  // A parent others could enter is made private again before it is used.
  ::chmod((dir / "open").c_str(), 0755);
  // The same OpenedCopies object is reused, so the parent is checked again on a later call, not
  // only on the first.
  EXPECT_FALSE(copies.NewDirectory(error).empty()) << error;
  EXPECT_EQ(Permissions(dir / "open"), 0700);
}

TEST(OpenedCopies, DefaultParentIsTheRuntimeDirectoryElseAPerUserTemporaryOne) {
  TempDir dir;
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    std::optional<std::string> runtime, tmp;
    std::string parent;
  } cases[] = {
      {dir.Path(), "/var/tmp", dir / "ostrail-open"},
      {dir / "missing", "/var/tmp", "/var/tmp/ostrail-open-" + uid},
      {std::nullopt, "relative", "/tmp/ostrail-open-" + uid},
  };
  // An existing runtime directory is used directly. A missing one falls back to TMPDIR with the
  // user id appended, and a relative TMPDIR falls back to /tmp.
  for (const Case& c : cases) {
    testing_support::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    testing_support::ScopedEnvironment tmp("TMPDIR", c.tmp);
    EXPECT_EQ(OpenedCopies::DefaultParent(), c.parent);
  }
}

TEST(OpenedCopies, StaleDirectoriesGoFreshOnesStayLinksAreNotFollowed) {
  TempDir dir;
  const std::string parent = dir / "open";
  dir.WriteAll({{"outside/keep.txt", "mine"}, {"outside/sub/deep.txt", "mine too"}});
  // stale holds nested content, links and a read-only subdirectory. old-dir-new-file is old itself
  // but holds a new file. stray-file and old-link are old entries that are not directories.
  dir.WriteAll({{"open/stale/a.pdf", "x"}, {"open/stale/nested/b.txt", "y"},
                {"open/fresh/a.pdf", "x"},
                {"open/old-dir-new-file/a.pdf", "x"}, {"open/old-dir-new-file/again.pdf", "x"},
                {"open/stray-file", "z"}});
  fs::create_directory_symlink(dir / "outside", parent + "/stale/link-to-dir");
  fs::create_symlink(dir / "outside/keep.txt", parent + "/stale/link-to-file");
  fs::create_directory_symlink(dir / "outside", parent + "/old-link");
  ::chmod((parent + "/stale/nested").c_str(), 0500);  // a viewer left it read-only
  ::chmod(parent.c_str(), 0700);
  // Age does not follow links, so the links get old times while the outside tree keeps its own.
  for (const char* entry : {"stale/a.pdf", "stale/nested/b.txt", "stale/nested", "stale/link-to-dir",
                            "stale/link-to-file", "stale", "old-dir-new-file/a.pdf", "old-dir-new-file",
                            "stray-file", "old-link"})
    Age(parent + "/" + entry, 48h);
  // fresh is under a day old, and its file was just written.
  Age(parent + "/fresh", 23h);

  std::string error;
  // The count is of top-level entries removed: stale, stray-file and old-link. old-dir-new-file
  // stays despite its 48-hour age, since it holds the unaged again.pdf.
  EXPECT_EQ(OpenedCopies(parent).RemoveStale(std::chrono::system_clock::now(), kOpenedCopyLifetime, error), 3)
      << error;
  // symlink_status looks at the names themselves, so a link is judged by its own presence, not by
  // its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(parent + "/stale")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(parent + "/stray-file")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(parent + "/old-link")));
  EXPECT_TRUE(fs::exists(parent + "/fresh/a.pdf"));
  EXPECT_TRUE(fs::exists(parent + "/old-dir-new-file/again.pdf"));
  // What the links pointed at is untouched.
  EXPECT_EQ(dir.Read("outside/keep.txt"), "mine");
  EXPECT_EQ(dir.Read("outside/sub/deep.txt"), "mine too");

  // Nothing made yet: nothing to do, and nothing made.
  EXPECT_EQ(OpenedCopies(dir / "none").RemoveStale(std::chrono::system_clock::now(), kOpenedCopyLifetime, error), 0);
  // On a missing parent RemoveStale returns 0 and does not create the directory.
  EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST(OpenedCopies, AParentThatIsALinkOrNotOursIsRefused) {
  TempDir dir;
  dir.WriteAll({{"elsewhere/old/a.pdf", "x"}, {"plain-file", "x"}});
  Age(dir / "elsewhere/old/a.pdf", 48h);
  Age(dir / "elsewhere/old", 48h);
  ::chmod((dir / "elsewhere").c_str(), 0755);
  // The link leads to a real directory with an old entry, so following it would put a.pdf up for
  // removal.
  fs::create_directory_symlink(dir / "elsewhere", dir / "link");
  const auto now = std::chrono::system_clock::now();
  for (const std::string& parent : {dir / "link", dir / "plain-file"}) {
    std::string error;
    // Both kinds of parent fail with -1 and an error that names the path.
    EXPECT_EQ(OpenedCopies(parent).RemoveStale(now, kOpenedCopyLifetime, error), -1) << parent;
    EXPECT_NE(error.find(parent), std::string::npos) << error;
    // Cleared so the check below sees only the message from NewDirectory.
    error.clear();
    EXPECT_EQ(OpenedCopies(parent).NewDirectory(error), "") << parent;
    EXPECT_FALSE(error.empty()) << parent;
  }
  EXPECT_TRUE(fs::exists(dir / "elsewhere/old/a.pdf"));
  EXPECT_EQ(Permissions(dir / "elsewhere"), 0755);  // not made private through the link

  if (::geteuid() != 0) SKIP_OR_FAIL("giving a directory to another user needs root");
  ASSERT_EQ(::chown((dir / "elsewhere").c_str(), 65534, 65534), 0);
  std::string error;
  // After chown the directory belongs to another user, and both calls must refuse it.
  EXPECT_EQ(OpenedCopies(dir / "elsewhere").RemoveStale(now, kOpenedCopyLifetime, error), -1);
  EXPECT_NE(error.find("not a directory of ours"), std::string::npos) << error;
  EXPECT_EQ(OpenedCopies(dir / "elsewhere").NewDirectory(error), "");
  EXPECT_TRUE(fs::exists(dir / "elsewhere/old/a.pdf"));
  // Refusal leaves the contents and the mode unchanged.
  EXPECT_EQ(Permissions(dir / "elsewhere"), 0755);
}

}  // namespace
}  // namespace kit
