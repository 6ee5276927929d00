#include "desktop/InstallLayout.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "lda/ProgramDirectory.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempDir;

int Mode(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(SeedDataDirectory, CopiesWhatIsMissingKeepsTheUsersEditsAndRenewsTheHelp) {
  TempDir shipped, home;
  shipped.WriteAll({{"ostrtf.org", "templates v2"},
                    {"printer.tf", "frame v2"},
                    {"help/index.html", "index v2"},
                    {"help/keys.html", "keys v2"}});
  const std::string target = home / "a/b/ostrail";
  std::string error;
  ASSERT_TRUE(SeedDataDirectory(shipped.Path(), target, error)) << error;
  EXPECT_EQ(Mode(target), 0700);
  EXPECT_EQ(Mode(home / "a"), 0700);
  EXPECT_EQ(Mode(target + "/ostrtf.org"), 0600);
  EXPECT_EQ(Mode(target + "/help"), 0700);
  EXPECT_EQ(home.Read("a/b/ostrail/help/keys.html"), "keys v2");

  // The user edited a shipped file and an older help page lies there; a later start keeps the edit
  // and brings the new page.
  home.Write("a/b/ostrail/printer.tf", "my frame");
  home.Write("a/b/ostrail/help/index.html", "index v1");
  home.Write("a/b/ostrail/ostr.tf", "my templates");
  ASSERT_TRUE(SeedDataDirectory(shipped.Path(), target, error)) << error;
  EXPECT_EQ(home.Read("a/b/ostrail/printer.tf"), "my frame");
  EXPECT_EQ(home.Read("a/b/ostrail/ostrtf.org"), "templates v2");
  EXPECT_EQ(home.Read("a/b/ostrail/ostr.tf"), "my templates");
  EXPECT_EQ(home.Read("a/b/ostrail/help/index.html"), "index v2");
}

TEST(SeedDataDirectory, FailuresAreReportedNotHidden) {
  TempDir shipped, home;
  shipped.Write("ostrtf.org", "t");
  home.Write("file", "in the way");
  std::string error;
  EXPECT_FALSE(SeedDataDirectory(shipped.Path(), home / "file/ostrail", error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(SeedDataDirectory(shipped / "missing", home / "ostrail", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The delivery agent keeps its own copy of this rule (it links nothing of the program); both must
// name the same folder, or a map the user puts beside their mail is not found.
TEST(UserDataDirectory, FollowsTheBaseDirectoryVariablesAsTheDeliveryAgentDoes) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/data", "/h/joe", "/x/data/ostrail"},
      {"relative", "/h/joe/", "/h/joe/.local/share/ostrail"},  // a relative base directory is invalid
      {nullptr, "/h/joe", "/h/joe/.local/share/ostrail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(UserDataDirectory(), c.expected);
    EXPECT_EQ(lda::UserDataDirectory(), std::string(c.expected) + "/");
  }
}

TEST(InstalledDataDirectory, OnlyAnInstallTreeHasOne) {
  TempDir root;
  root.Write("usr/share/ostrail/ostrtf.org", "t");
  root.Write("usr/bin/.keep", "");
  root.Write("build/src/app/.keep", "");
  EXPECT_EQ(InstalledDataDirectory(root / "usr/bin"), root / "usr/bin/../share/ostrail");
  EXPECT_EQ(InstalledDataDirectory(root / "build/src/app"), "");
  EXPECT_EQ(InstalledDataDirectory(""), "");
}

}  // namespace
}  // namespace desktop
