/*
 * Checks two dialog helpers: how the help folder is found and how its panels map to topics, and
 * how network defaults come from the host environment and from a TCP/IP ini. The help test runs
 * against the shipped folder first and then inside a temporary working directory. The network test
 * writes the ini with NUL-terminated values, then shows that the import runs only once the SMTP
 * host is cleared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dialogs/HelpPages.h"
#include "dialogs/NetworkDefaults.h"
#include "kit/Profile.h"
#include "support/TempDir.h"

using namespace dialogs;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

namespace {

TEST(HelpPages, TheShippedFolderHasEveryPageAndIsFoundFromTheWorkingDirectoryFirst) {
  // The source tree's copy is always a candidate, so a build run from anywhere finds help.
  std::string shipped = LocateHelpDirectory();
  ASSERT_FALSE(shipped.empty());
  for (const HelpPage& page : HelpPages()) {
    // With explicit candidates, a path that does not exist is passed over and the first existing
    // folder is returned.
    EXPECT_EQ(LocateHelpDirectory({"/nonexistent", shipped}), shipped);
    EXPECT_TRUE(std::ifstream(shipped + "/" + std::string(page.file)).good()) << page.file;
  }
  TempDir dir;
  // Inside the temporary working directory, a relative help folder holding index.html is found
  // before the source tree's copy.
  WorkingDirectory cwd(dir.Path());
  dir.Write("help/index.html", "<html></html>");
  EXPECT_EQ(LocateHelpDirectory(), "help");
  // A list with no existing candidate yields an empty string, not the shipped folder.
  EXPECT_EQ(LocateHelpDirectory({"nothing-here"}), "");
  // Panels map back to their topics; an unknown panel reads as the index.
  EXPECT_EQ(TopicOfPanel(PanelOf(HelpTopic::Settings)), HelpTopic::Settings);
  EXPECT_EQ(TopicOfPanel(0), HelpTopic::Index);
  EXPECT_EQ(TopicOfPanel(99999), HelpTopic::Index);
}

TEST(NetworkDefaults, MailPathFromEtcAndTheImportOnlyWhenBothHostsAreEmpty) {
  // The mail path appends mail to the second member, and a trailing slash is not doubled; with
  // neither member set the path is empty.
  EXPECT_EQ(DefaultLocalMailPath({std::nullopt, std::string("/etc/ostr")}), "/etc/ostr/mail");
  EXPECT_EQ(DefaultLocalMailPath({std::nullopt, std::string("/etc/")}), "/etc/mail");
  EXPECT_EQ(DefaultLocalMailPath({}), "");

  TempDir dir;
  {
    kit::Profile ini(dir / "tcpos2.ini");
    // Each value carries its terminating NUL. CURRENT_CONNECTION names the section, lan0, that
    // holds POPSRVR.
    ini.Write("CONNECTION", "CURRENT_CONNECTION", std::string("lan0\0", 5));
    ini.Write("lan0", "POPSRVR", std::string("pop.example.net\0", 16));
  }
  shell::HostEnvironment env{std::nullopt, dir.Path()};
  auto s = shell::UserSettings::Defaults();
  shell::SetField(s.smtpHost, "smtp.mine");
  // An SMTP host that is already set blocks the import, so the POP host stays empty.
  EXPECT_FALSE(ImportNetworkDefaults(s, env));
  EXPECT_EQ(shell::FieldText(s.popHost), "");
  shell::SetField(s.smtpHost, "");
  EXPECT_TRUE(ImportNetworkDefaults(s, env));
  EXPECT_EQ(shell::FieldText(s.popHost), "pop.example.net");
  auto none = shell::UserSettings::Defaults();
  // An empty environment gives no folder to read an ini from, so nothing is imported.
  EXPECT_FALSE(ImportNetworkDefaults(none, {}));
}

}  // namespace
