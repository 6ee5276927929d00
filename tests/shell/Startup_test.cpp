/*
 * Tests the startup pieces of the shell, each against a fresh TempDir: command-line parsing into
 * StartupOptions, the AutomaticWorkPause guard on the global automaticWork, listing and finding
 * user profiles, the program profile's defaults and stored values, importing network settings from
 * a TCP ini file, copying the initial files, the single-instance lock and the trace log. The lock
 * test spawns the probe executable with pipes on its three standard streams and drives it only by
 * closing its input, so each probe holds the lock exactly as long as the test wants. Tracing runs
 * in a forked child so the log redirection never touches this process's output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/Profile.h"
#include "kit/Trace.h"
#include "shell/ProfileList.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/SingleInstance.h"
#include "shell/StartupFiles.h"
#include "shell/StartupOptions.h"
#include "shell/TcpDefaults.h"
#include "support/TempDir.h"

using namespace shell;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

// Passed to posix_spawn so each probe inherits this test's environment.
extern char** environ;

namespace {

// Both '-' and '/' start an option, the letter in either case and the value attached with no
// space: "/p995" gives the POP port, "-Mjoe.cfg" the user profile and "-F12" the font size. "-x",
// "plain" and "--" change nothing that is checked.
TEST(ParseCommandLine, EachLetterInAnyCaseAndOthersIgnored) {
  auto o = ParseCommandLine({"-Mjoe.cfg", "/p995", "-x", "plain", "-L", "/s", "-t", "-V", "-F12", "-Iother.ini", "--"});
  EXPECT_EQ(o.userProfileFile, "joe.cfg");
  EXPECT_EQ(o.popPort, 995);
  EXPECT_TRUE(o.traceLog);
  EXPECT_FALSE(o.automaticWork);
  EXPECT_TRUE(o.noToolbar);
  EXPECT_TRUE(o.noRtfViewer);
  EXPECT_EQ(o.fontSize, 12);
  EXPECT_TRUE(o.fontSizeGiven);
  EXPECT_EQ(o.programProfile, "other.ini");
  EXPECT_TRUE(o.startMinimised);

  // A port of 0, a non-number or 70000 (beyond the 16-bit port range) each leave the default 110,
  // and "-F" with no number leaves fontSizeGiven false; the untouched fields show the defaults.
  auto d = ParseCommandLine({"-P0", "-Pabc", "-P70000", "-F", "x"});
  EXPECT_EQ(d.popPort, 110);
  EXPECT_FALSE(d.fontSizeGiven);
  EXPECT_EQ(d.userProfileFile, "mail.cfg");
  EXPECT_EQ(d.programProfile, "OSTRC.INI");
  EXPECT_TRUE(d.automaticWork);
  EXPECT_FALSE(d.traceLog);
}

// automaticWork is a global, so each pause saves what it finds, clears it and restores the saved
// value when it goes out of scope.
TEST(AutomaticWorkPause, RestoresWhatItFound) {
  automaticWork = true;
  {
    AutomaticWorkPause pause;
    EXPECT_FALSE(automaticWork);
    {
      // The inner pause found false, so its destructor puts false back; only the outer one
      // restores true.
      AutomaticWorkPause inner;
    }
    EXPECT_FALSE(automaticWork);
  }
  EXPECT_TRUE(automaticWork);
}

// Both spellings of the news profile are left out, notes.txt is not a .cfg file and "folder.cfg"
// is written as a directory, so exactly three names remain.
TEST(ProfileList, CfgFilesInAnyCaseSortedWithoutNews) {
  TempDir dir;
  dir.WriteAll({{"joe.cfg", ""}, {"ANN.CFG", ""}, {"News.cfg", ""}, {"NEWS.CFG", ""}, {"notes.txt", ""},
                {"mail.cfg", ""}, {"folder.cfg/x", ""}});
  auto list = ReadProfileList(dir.Path());
  EXPECT_EQ(list, (std::vector<std::string>{"ANN.CFG", "joe.cfg", "mail.cfg"}));
  // The lookup matches the name without its extension in any case and returns the spelling stored
  // in the list; an unknown or empty name finds nothing.
  EXPECT_EQ(FindProfile(list, "JOE"), "joe.cfg");
  EXPECT_EQ(FindProfile(list, "ann"), "ANN.CFG");
  EXPECT_FALSE(FindProfile(list, "bob"));
  EXPECT_FALSE(FindProfile(list, ""));
}

// With no file yet every getter returns its default. The values set afterwards are checked through
// a second instance, so they must have gone through the file.
TEST(ProgramProfile, DefaultsAndStoredValues) {
  TempDir dir;
  ProgramProfile p(dir / "OSTRC.INI");
  EXPECT_EQ(p.ViewMode(), 15);
  EXPECT_EQ(p.ToolbarLocation(), TB_TOP);
  EXPECT_EQ(p.ForegroundColor(), -1);
  EXPECT_EQ(p.BackgroundColor(), -2);
  EXPECT_FALSE(p.ReadSize("Main"));
  ASSERT_TRUE(p.SetViewMode(kViewToolbar | kViewMajorTabs | 0x01));
  ASSERT_TRUE(p.SetToolbarLocation(TB_LEFT));
  ASSERT_TRUE(p.WriteSize("Main", {640, 480}));
  // A negative x position is stored and read back unchanged.
  ASSERT_TRUE(p.WritePos("Main", {-5, 20}));
  ProgramProfile again(dir / "OSTRC.INI");
  EXPECT_EQ(again.ViewMode(), 0x13);
  EXPECT_EQ(again.ToolbarLocation(), TB_LEFT);
  EXPECT_EQ(again.ReadSize("Main")->width, 640);
  EXPECT_EQ(again.ReadPos("Main")->x, -5);
  // The nonsense value 9 is written, and a fresh reader turns it back into TB_TOP.
  again.SetToolbarLocation(9);  // nonsense reads as the default
  EXPECT_EQ(ProgramProfile(dir / "OSTRC.INI").ToolbarLocation(), TB_TOP);
}

// Every value is stored with a trailing NUL byte; the length constructor keeps the NUL in "lan0".
// CURRENT_CONNECTION names the section the other keys are written into.
void WriteTcpIni(const std::string& path, const std::string& hostName, const std::string& userName) {
  kit::Profile ini(path);
  ini.Write("CONNECTION", "CURRENT_CONNECTION", std::string("lan0\0", 5));
  auto put = [&](const char* key, const std::string& v) { ini.Write("lan0", key, v + '\0'); };
  put("POPSRVR", "pop.example.net");
  put("POP_ID", "jdoe");
  put("POP_PWD", "pw");
  put("DOMAIN_NAME", "example.net");
  put("HOSTNAME", hostName);
  put("REPLY_DOMAIN", "example.net");
  put("REPLY_ID", "john");
  put("USER_NAME", userName);
  put("DEFAULT_NEWS", "news.example.net");
}

// With no directory in the environment the import fails with kTcpImportNoEtc; with a directory
// that has no tcpos2.ini it fails with kTcpImportNotOpened and leaves the POP host empty.
TEST(ImportTcpDefaults, FillsTheNetworkSettingsFromTheCurrentConnection) {
  TempDir dir;
  auto s = UserSettings::Defaults();
  EXPECT_EQ(ImportTcpDefaults(s, HostEnvironment{}), kTcpImportNoEtc);
  EXPECT_EQ(ImportTcpDefaults(s, HostEnvironment{std::nullopt, dir.Path()}), kTcpImportNotOpened);
  EXPECT_EQ(FieldText(s.popHost), "");

  // With a host name the SMTP host is that name, a dot and the domain, and the from address is the
  // reply id and reply domain joined by '@' with the user name in parentheses.
  WriteTcpIni(dir / "tcpos2.ini", "myhost", "John Doe");
  ASSERT_EQ(ImportTcpDefaults(s, HostEnvironment{std::nullopt, dir.Path()}), 0);
  EXPECT_EQ(FieldText(s.smtpHost), "myhost.example.net");
  EXPECT_EQ(FieldText(s.fromAddress), "john@example.net (John Doe)");
  EXPECT_EQ(FieldText(s.popHost), "pop.example.net");
  EXPECT_EQ(FieldText(s.popUserName), "jdoe");
  EXPECT_EQ(FieldText(s.popPassword), "pw");

  // With an empty host name the SMTP host falls back to the domain alone, and with an empty user
  // name the parentheses are dropped.
  WriteTcpIni(dir / "tcpos2.ini", "", "");
  ASSERT_EQ(ImportTcpDefaults(s, HostEnvironment{std::nullopt, dir.Path()}), 0);
  EXPECT_EQ(FieldText(s.smtpHost), "example.net");
  EXPECT_EQ(FieldText(s.fromAddress), "john@example.net");
}

// The .org template is copied to ostr.tf, but an existing ostr.sig is kept rather than overwritten
// by ostrsig.org. Nothing provides ostr.adr, so none is created.
TEST(StartupFiles, InitialCopiesWorkFilesAndUserDirectory) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.WriteAll({{"ostrtf.org", "templates"}, {"ostrsig.org", "sig"}, {"ostr.sig", "mine"},
                {"mail/a.b$$", ""}, {"mail/B.B$$", ""}, {"mail/c.rcv", ""}});
  CopyInitialFiles();
  EXPECT_EQ(dir.Read("ostr.tf"), "templates");
  EXPECT_EQ(dir.Read("ostr.sig"), "mine");
  EXPECT_FALSE(dir.Exists("ostr.adr"));
  // Work files match ".b$$" in any case, the .rcv file is skipped, and the uppercase name comes
  // first.
  EXPECT_EQ(FindEditorWorkFiles("mail"), (std::vector<std::string>{"mail/B.B$$", "mail/a.b$$"}));
  // A trailing slash is accepted, and a second call on a directory that already exists still
  // succeeds.
  EXPECT_TRUE(EnsureUserDirectory("joe/"));
  EXPECT_TRUE(EnsureUserDirectory("joe"));
  EXPECT_TRUE(dir.Exists("joe"));
}

// Starts the probe in `dir` with pipes on its standard input and output.
struct Probe {
  // -1 until StartProbe fills them. in is the write end of the probe's input, out and err are the
  // read ends of its output and error streams.
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

// Each pipe's probe end is duplicated onto descriptor 0, 1 or 2. The test's ends are closed in the
// child, because a child still holding the write end of its own input would never see end of file
// when the test closes in. The WorkingDirectory guard lasts through the spawn, so the probe starts
// in dir and claims that directory's lock; the guard then restores this process's directory on
// return.
Probe StartProbe(const std::string& dir) {
  int inPipe[2], outPipe[2], errPipe[2];
  EXPECT_EQ(::pipe(inPipe), 0);
  EXPECT_EQ(::pipe(outPipe), 0);
  EXPECT_EQ(::pipe(errPipe), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  for (int fd : {inPipe[1], outPipe[0], errPipe[0]}) posix_spawn_file_actions_addclose(&fa, fd);
  WorkingDirectory cwd(dir);
  Probe p;
  char* argv[] = {const_cast<char*>(SINGLE_INSTANCE_PROBE), nullptr};
  EXPECT_EQ(::posix_spawn(&p.pid, SINGLE_INSTANCE_PROBE, &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(inPipe[0]), ::close(outPipe[1]), ::close(errPipe[1]);
  p.in = inPipe[1], p.out = outPipe[0], p.err = errPipe[0];
  return p;
}

// Loops until read returns 0 or an error, so it blocks until the probe closes its output, normally
// by exiting.
std::string ReadAll(int fd) {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, std::size_t(n));
  return s;
}

// Reads one byte at a time so nothing past the newline is consumed. The newline is dropped, and
// end of file returns whatever was read so far.
std::string ReadLine(int fd) {
  std::string s;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') s += c;
  return s;
}

// Closing in ends the probe's read loop so it exits. The result is the exit status, or -1 if the
// probe did not exit normally.
int Finish(Probe& p) {
  ::close(p.in);
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  ::close(p.out), ::close(p.err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// first holds the lock for dir until Finish(first). The second probe's input is closed at once, so
// even if it did get the lock ReadAll would not hang; it must print nothing on its output, the
// refusal on its error stream, and still exit with 0.
TEST(SingleInstance, ASecondProcessInTheSameDirectoryIsRefused) {
  TempDir dir, other;
  Probe first = StartProbe(dir.Path());
  ASSERT_EQ(ReadLine(first.out), "running");

  Probe second = StartProbe(dir.Path());
  ::close(second.in);
  EXPECT_EQ(ReadAll(second.out), "");
  EXPECT_EQ(ReadAll(second.err), "Ostrail is already running.\n");
  EXPECT_EQ(Finish(second), 0);

  Probe elsewhere = StartProbe(other.Path());  // another working directory is another instance
  EXPECT_EQ(ReadLine(elsewhere.out), "running");
  EXPECT_EQ(Finish(elsewhere), 0);

  EXPECT_EQ(Finish(first), 0);
  // The lock ends with its process; nothing stale is left behind.
  Probe third = StartProbe(dir.Path());
  EXPECT_EQ(ReadLine(third.out), "running");
  EXPECT_EQ(Finish(third), 0);
}

// Runs `body` in a child process whose standard output is the trace log, so this process's own
// output is left alone. Returns the log.
template <class Body>
std::string TraceInChild(const TempDir& dir, Body body) {
  // The child changes into dir, starts the trace log there, runs body and leaves with _exit, so
  // this process's gtest state never runs in the child. Exit codes 2 and 3 mark a failed chdir or
  // log start, and the parent expects 0 before it reads the log.
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(2);
    if (!kit::StartTraceLog("ostr.log")) ::_exit(3);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return dir.Read("ostr.log");
}

// rfind at position 0 checks that the log begins with the first traced line. Both passwords are
// saved and loaded between the two lines, yet "Secret" must not appear anywhere.
TEST(Trace, TheLogHoldsTraceLinesInOrderAndNoPassword) {
  TempDir dir;
  std::string log = TraceInChild(dir, [] {
    TraceLine("MailWin(%d)\n", 1);
    auto s = UserSettings::Defaults();
    SetField(s.popPassword, "pop-Secret-1");
    SetField(s.loginPassword, "login-Secret-2");
    SaveSettings(s, "mail.cfg");
    LoadSettings(s, "mail.cfg");
    TraceLine("Exiting MW Constructor\n");
  });
  EXPECT_EQ(log.rfind("MailWin(1)\n", 0), 0u);
  EXPECT_NE(log.find("Exiting MW Constructor\n"), std::string::npos);
  EXPECT_EQ(log.find("Secret"), std::string::npos);

  // This process never started a trace log, so TraceLine here is expected to leave no log file
  // behind.
  TempDir quiet;
  TraceLine("not traced\n");
  EXPECT_FALSE(quiet.Exists("ostr.log"));
}

}  // namespace
