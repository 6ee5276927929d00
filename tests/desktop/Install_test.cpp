// Installs this build below a private root the way a package build does (DESTDIR), checks what lands
// where with the desktop's own validators, and starts the installed program as a desktop would: from
// an unrelated directory, with a fresh home.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "desktop/Handoff.h"
#include "support/ProgramRun.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

extern char** environ;

namespace desktop {
namespace {

using testing_support::ProgramRun;
using testing_support::TempDir;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Width and height from a PNG's header chunk; {0, 0} when the file is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto word = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {word(16), word(20)};
}

std::string FindTool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((dir + name).c_str(), X_OK) == 0) return dir + name;
  return {};
}

// The installed program running in the background; stopped at the end of the scope.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& env, const std::string& log) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // A desktop starts programs from wherever it likes; the root directory stands for that.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningProgram() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool Alive() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

 private:
  pid_t m_pid = -1;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(Install, TheInstalledTreeValidatesAndTheInstalledProgramStartsInTheUsersDataDirectory) {
  const std::string desktopValidate = FindTool("desktop-file-validate"), appstream = FindTool("appstreamcli");
  if (desktopValidate.empty() || appstream.empty()) SKIP_OR_FAIL("desktop-file-utils and appstream are needed");

  TempDir stage, home;
  auto install = ProgramRun(OSTR_CMAKE)
                     .Args({"--install", OSTR_BUILD_DIR, "--prefix", "/usr"})
                     .Env("DESTDIR", stage.Path())
                     .Run();
  ASSERT_EQ(install.exitCode, 0) << install.errorText << install.outputText;
  const std::string usr = stage / "usr";

  for (const char* file : {"bin/ostr", "bin/ostrlda", "share/ostrail/ostrtf.org", "share/ostrail/printer.tf",
                           "share/ostrail/help/index.html", "share/icons/hicolor/scalable/apps/org.ostrail.Ostrail.svg"})
    EXPECT_TRUE(Exists(usr + "/" + file)) << file;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string px = std::to_string(size);
    EXPECT_EQ(PngSize(usr + "/share/icons/hicolor/" + px + "x" + px + "/apps/org.ostrail.Ostrail.png"),
              std::make_pair(size, size));
  }

  const std::string entry = usr + "/share/applications/org.ostrail.Ostrail.desktop";
  auto validated = ProgramRun(desktopValidate).Args({entry}).Run();
  EXPECT_EQ(validated.exitCode, 0) << validated.outputText << validated.errorText;
  EXPECT_EQ(validated.outputText + validated.errorText, "");  // not even a hint
  std::ifstream entryFile(entry);
  std::string entryText((std::istreambuf_iterator<char>(entryFile)), {});
  EXPECT_NE(entryText.find("MimeType=x-scheme-handler/mailto;"), std::string::npos);
  EXPECT_NE(entryText.find("Exec=ostr %u"), std::string::npos);
  auto described = ProgramRun(appstream)
                       .Args({"validate", "--no-net", usr + "/share/metainfo/org.ostrail.Ostrail.metainfo.xml"})
                       .Run();
  EXPECT_EQ(described.exitCode, 0) << described.outputText << described.errorText;

  // The first start seeds ~/.local/share/ostrail and runs there: the program's own first-start copy
  // of the templates appears beside the seeded originals, and its hand-over socket is there.
  std::vector<std::string> env = {"HOME=" + home.Path(), "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
  for (const char* keep : {"LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  const std::string data = home / ".local/share/ostrail";
  RunningProgram first(usr + "/bin/ostr", env, home / "first.log");
  ASSERT_TRUE(WaitFor([&] { return Exists(data + "/ostr.tf") && Exists(data + "/" + std::string(kHandoffSocket)); },
                      std::chrono::seconds(60)))
      << home.Read("first.log");
  struct stat st{};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Exists(data + "/help/index.html"));

  // A second start, as a mail link would make it, hands its address over and ends at once.
  auto second = ProgramRun(usr + "/bin/ostr").Args({"mailto:joe@example.org"}).Env("HOME", home.Path())
                    .Env("QT_QPA_PLATFORM", "offscreen").Env("XDG_DATA_HOME", std::nullopt).Run();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.errorText.find("already running"), std::string::npos) << second.errorText;
  EXPECT_TRUE(first.Alive());
}

}  // namespace
}  // namespace desktop
