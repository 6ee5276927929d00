// The built agent run as a mail transfer agent runs it: command line, environment, standard input,
// exit code and error stream.
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "lda/MessageFileName.h"
#include "support/ProgramRun.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ProgramOutcome;
using testing_support::ProgramRun;
using testing_support::SmallTmpfs;
using testing_support::TempDir;

namespace {

const std::string kAgent = OSTRLDA_PATH;
const std::regex kMessageName("[0-9A-F]{8}\\.(rcv|[0-9]{3})");

// Returns the file names in dir sorted, so listings compare equal whatever order the file system
// yields. The error_code form of the iterator gives no entries for a missing directory, so a mail
// directory the agent never made lists as empty instead of throwing.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Each search resumes after the inserted text, so a replacement that contains the pattern is not
  // scanned again. For example, "{T}/a{T}" with "{T}" replaced by "/tmp/x" gives "/tmp/x/a/tmp/x".
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Polls for a file another process writes; a safety limit, not a speed check.
bool WaitForFile(const std::string& path) {
  // At most 2000 checks 10 ms apart, about 20 seconds. The final exists() reports whether the file
  // arrived in time.
  for (int i = 0; i < 2000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

bool StraceWorks() {
  // Tracing /bin/true is a probe: a non-zero exit means strace is missing or may not trace here,
  // and the strace tests then skip instead of failing.
  return ProgramRun("/usr/bin/strace").Args({"-o", "/dev/null", "/bin/true"}).Run().exitCode == 0;
}

class OstrLdaTest : public ::testing::Test {
 protected:
  // "{T}" in arguments and expected texts stands for the temporary directory.
  ProgramOutcome Run(const std::vector<std::string>& args, const std::string& input = "text\n",
                     std::optional<std::string> etc = std::string("{T}"), const std::string& program = kAgent) {
    std::vector<std::string> expanded;
    // Arguments and the ETC value are expanded here, so cases can be written before the temporary
    // path is known.
    for (const auto& a : args) expanded.push_back(T(a));
    ProgramRun run(program);
    // An absent etc gives the agent no ETC value, which the "simple mode without ETC" case needs.
    run.Args(expanded).Input(input).Env("ETC", etc ? std::optional<std::string>(T(*etc)) : std::nullopt);
    // Every run through this helper also gets the isolated data directory.
    return Isolated(run).Run();
  }

  // For example, T("{T}/mail") gives the temporary directory's path followed by "/mail".
  std::string T(const std::string& text) const { return Replace(text, "{T}", m_temp.Path()); }

  // The agent also looks in the user's data directory: the tester's own must not take part.
  ProgramRun& Isolated(ProgramRun& run) const { return run.Env("XDG_DATA_HOME", m_temp / "data"); }

  // A copy of the agent in a directory of its own, so that the map and hook beside it are the test's.
  std::string InstallAgent() {
    fs::create_directories(m_temp / "bin");
    // copy_file fails when the target already exists, so a test installs the agent at most once.
    fs::copy_file(kAgent, m_temp / "bin/ostrlda");
    return m_temp / "bin/ostrlda";
  }

  void WriteExecutable(const std::string& name, const std::string& text) {
    m_temp.Write(name, text);
    // owner_all gives the owner read, write and execute permission, so the script can be started
    // as a program.
    fs::permissions(m_temp / name, fs::perms::owner_all);
  }

  // gtest builds a new fixture for each test, so each test has its own directory, and all its
  // paths lie below it.
  TempDir m_temp;
};

TEST_F(OstrLdaTest, FailuresExitWithTheirCodeAndMessage) {
  m_temp.WriteAll({{"broken.map", T("# users\n\nbroken\njoe {T}/joe/\n")},
                   {"comments.map", "# nothing\n#here\n"},
                   {"plainfile", "x"},
                   {"blocked.map", T("joe {T}/plainfile/mail\n")}});
  // Each case names its arguments and its ETC value ("{T}", empty, or none), then the exit code
  // and the error text expected, with {T} expanded.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> etc;
    int exitCode;
    std::string message;
  } cases[] = {
      {"no user", {"-V"}, "{T}", 67, "    ostrlda: no user specified (0)\n"},
      {"two users", {"joe", "ann"}, "{T}", 67, "    ostrlda: no user specified (2)\n"},
      {"a switch after the user", {"joe", "-V"}, "{T}", 67, "    ostrlda: no user specified (2)\n"},
      {"simple mode without ETC", {"joe"}, std::nullopt, 73,
       "    ostrlda: cannot deliver - ETC environment variable not set\n"},
      {"simple mode with ETC empty", {"-S", "joe"}, "", 73,
       "    ostrlda: cannot deliver - ETC environment variable not set\n"},
      {"map missing", {"-P", "-A{T}/missing.map", "joe"}, "{T}", 78,
       "    ostrlda: cfg file open failed: \"{T}/missing.map\"\n"},
      {"map is a directory", {"-P", "-A{T}", "joe"}, "{T}", 78, "    ostrlda: cfg file open failed: \"{T}\"\n"},
      {"map line with one word", {"-P", "-A{T}/broken.map", "joe"}, "{T}", 78,
       "    ostrlda: cfg parsing error - line 3 \n"},
      {"map without a valid line", {"-P", "-A{T}/comments.map", "joe"}, "{T}", 78,
       "    ostrlda: cfg file has no valid entry: \"{T}/comments.map\"\n"},
      {"input file missing", {"-F{T}/missing.txt", "joe"}, "{T}", 66,
       "    ostrlda: open input file \"{T}/missing.txt\" failed.\n"},
      {"input cannot be read", {"-F{T}", "joe"}, "{T}", 74, "    ostrlda: error during GetLine: \"{T}\"\n"},
      {"mail directory cannot be made", {"-P", "-A{T}/blocked.map", "joe"}, "{T}", 71,
       "    ostrlda: fopen failed: \"{T}/plainfile/mail/\"\n"},
  };
  // The number in "no user specified" counts the words not taken as switches. "-V" alone gives 0,
  // while in "joe -V" the switch after the user counts as a word, giving 2. An empty ETC fails
  // like a missing one. A directory given as the map fails at opening, but one given with -F opens
  // and fails only when read, so it exits 74 instead of 66.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramOutcome r = Run(c.args, "text\n", c.etc);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.errorText, T(c.message));
    EXPECT_EQ(r.outputText, "");
    // An ETC delivery would land in {T}/mail, which must stay absent or empty after every failure.
    EXPECT_EQ(Listing(m_temp / "mail"), std::vector<std::string>{}) << "nothing may be delivered";
  }
}

TEST_F(OstrLdaTest, DeliversStandardInputIntoTheEtcMailDirectory) {
  // With ETC set and no map switch, mail goes to {T}/mail, and -V reports the delivery on standard
  // error.
  ProgramOutcome r = Run({"-V", "joe"}, "a\r\n\r\nb\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  auto names = Listing(m_temp / "mail");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9A-F]{8}\\.rcv")));
  // CR LF line ends in the input are kept as they are, and the stored file ends with one LF more
  // than the input.
  EXPECT_EQ(m_temp.Read("mail/" + names[0]), "a\r\n\r\nb\r\n\n");
  EXPECT_EQ(r.errorText, T("    delivered mail for joe to {T}/mail/" + names[0] + "\n"));

  // Without V nothing is said; the second delivery in the same second takes the next name.
  m_temp.Write("input.txt", "from a file\n\x1a ignored\n");
  // "/f" is accepted like "-F" and reads the message from the named file. Its LF becomes CR LF,
  // and nothing after the \x1a byte is stored, which gives "from a file\r\n\n".
  r = Run({"/f{T}/input.txt", "joe"});
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  EXPECT_EQ(r.errorText, "");
  names = Listing(m_temp / "mail");
  ASSERT_EQ(names.size(), 2u);
  // The second file is picked by its content, so the result does not depend on how the two names
  // sort. The first guess stands only if no file matches, and then the check below fails.
  std::string second = names[0].substr(0, 8) == names[1].substr(0, 8) ? names[0] : names[1];
  for (const auto& n : names)
    if (m_temp.Read("mail/" + n) == "from a file\r\n\n") second = n;
  EXPECT_EQ(m_temp.Read("mail/" + second), "from a file\r\n\n");
}

TEST_F(OstrLdaTest, UserMapChoosesTheDirectoryAndUnknownUsersGoToTheFirstLine) {
  std::string agent = InstallAgent();
  // The map lies beside the installed copy. Its first valid line is postmaster's, and Joe's line
  // has a third word that the lookup must ignore.
  m_temp.Write("bin/mailaddr", T("# map\npostmaster {T}/post\nJoe {T}/joe/ unused\n"));

  // "JOE" finds the "Joe" line, so the match ignores case. No ETC is set, because map mode does
  // not need it.
  ProgramOutcome r = Run({"-P", "JOE"}, "for joe\n", std::nullopt, agent);
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  EXPECT_EQ(r.errorText, "");
  ASSERT_EQ(Listing(m_temp / "joe").size(), 1u);

  // A name missing from the map is never used as a path. The mail goes to the first valid line's
  // directory, {T}/post, with a warning, and the run still exits 0.
  r = Run({"-P", "../../etc/passwd"}, "for nobody\n", std::nullopt, agent);
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  EXPECT_EQ(r.errorText, "    ostrlda: Unknown user: \"../../etc/passwd\" (delivering to default user)\n");
  auto names = Listing(m_temp / "post");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(m_temp.Read("post/" + names[0]), "for nobody\r\n\n");

  fs::remove(m_temp / "bin/mailaddr");
  r = Run({"-P", "joe"}, "x\n", std::nullopt, agent);
  EXPECT_EQ(r.exitCode, 78);
  // With no map beside the program or in the data directory, the message names both places in the
  // order they were tried.
  EXPECT_EQ(r.errorText, T("    ostrlda: cfg file open failed: \"{T}/bin/mailaddr\", \"{T}/data/ostrail/mailaddr\"\n"));
}

TEST_F(OstrLdaTest, DebugSwitchTracesEveryStep) {
  // joe is the second of three users, so the trace shows the lookup stopping at the match: zed's
  // line is never printed.
  m_temp.Write("map", T("ann {T}/ann/\njoe {T}/joe/\nzed {T}/zed/\n"));
  // -D traces to standard error with "  >> " before each line, including the delivery line that
  // otherwise needs -V.
  ProgramOutcome r = Run({"-D", "-P", "-A{T}/map", "joe"});
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  auto names = Listing(m_temp / "joe");
  ASSERT_EQ(names.size(), 1u);
  std::string file = T("{T}/joe/") + names[0];
  // argv[0] is expected exactly as the program was started, which is kAgent without {T}. Blank
  // lines separate the lookup, reading and saving steps.
  std::string expected = "  >> argv[0]: \"" + kAgent + "\"\n" + T("  >> argv[1]: \"-D\"\n  >> argv[2]: \"-P\"\n"
                         "  >> argv[3]: \"-A{T}/map\"\n  >> argv[4]: \"joe\"\n"
                         "  >> Checking for user: \"joe\"\n\n"
                         "  >> Config: \"ann {T}/ann/\"\n  >> Config: \"joe {T}/joe/\"\n"
                         "  >> Message for joe delivered to user {T}/joe/\n\n"
                         "  >> reading file: \"stdin\"\n") +
                         "  >> Saving in \"" + file + "\"\n" + "  >>     delivered mail for joe to " + file + "\n\n";
  EXPECT_EQ(r.errorText, expected);
}

TEST_F(OstrLdaTest, AllThousandNamesTakenExits73AndAddsNothing) {
  // Every name of the seconds around the run is taken beforehand.
  std::time_t now = std::time(nullptr);
  fs::create_directories(m_temp / "mail");
  // Names for every index below kNameCandidates are made for twelve seconds, from one before now
  // to ten after. The run therefore finds all of them taken even if its clock moves on while it
  // starts.
  for (std::time_t t = now - 1; t <= now + 10; ++t)
    for (int i = 0; i < lda::kNameCandidates; ++i)
      ::close(::open((m_temp / "mail/" + lda::MessageFileName(t, i)).c_str(), O_WRONLY | O_CREAT, 0600));
  // The listing before the run is compared afterwards, so the failed run may neither add a file
  // nor remove a present one.
  auto before = Listing(m_temp / "mail");
  ProgramOutcome r = Run({"joe"});
  EXPECT_EQ(r.exitCode, 73);
  std::smatch m;
  std::string text = r.errorText;
  // The message must name a .rcv file in {T}/mail; the regex checks only the name's form.
  ASSERT_TRUE(std::regex_match(text, m, std::regex(T("    ostrlda: unable to create message file \"{T}/mail/([0-9A-F]{8}\\.rcv)\"\n"))))
      << text;
  EXPECT_EQ(Listing(m_temp / "mail"), before);
}

TEST_F(OstrLdaTest, HookGetsUserAndFileAsArgumentsAndIsNotWaitedFor) {
  std::string agent = InstallAgent();
  // The "*" line sends any user to {T}/mail, so the odd user name below is still delivered.
  m_temp.Write("bin/mailaddr", T("* {T}/mail/\n"));
  // The hook's read on this FIFO blocks until the test writes, so the hook is still running when
  // the agent must already have exited.
  ASSERT_EQ(::mkfifo((m_temp / "release").c_str(), 0600), 0);
  // The hook writes its two arguments to a temporary file and renames it, so WaitForFile never
  // sees a half-written file. It then blocks on the FIFO, and only after that writes hook-done.
  WriteExecutable("bin/ldarcvd", T("#!/bin/sh\n"
                                   "printf '%s\\n%s\\n' \"$1\" \"$2\" > {T}/hook-args.tmp && mv {T}/hook-args.tmp {T}/hook-args\n"
                                   "read line < {T}/release\n"
                                   "echo done > {T}/hook-done\n"));
  // The user name carries shell syntax; if a shell ever ran it, a pwned file would appear.
  const std::string user = T("joe; touch {T}/pwned $(touch {T}/pwned)");
  ProgramRun run(agent);
  // The 20 second limit turns waiting for the blocked hook into a timeout instead of a hang.
  ProgramOutcome r = Isolated(run.Args({"-P", user}).Input("hello\n").TimeLimit(std::chrono::seconds(20))).Run();
  ASSERT_FALSE(r.timedOut) << "the agent waited for its hook";
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  auto names = Listing(m_temp / "mail");
  ASSERT_EQ(names.size(), 1u);

  ASSERT_TRUE(WaitForFile(m_temp / "hook-args"));
  // The hook gets the user name unchanged as one argument, and the full path of the delivered file
  // as the second.
  EXPECT_EQ(m_temp.Read("hook-args"), user + "\n" + T("{T}/mail/") + names[0] + "\n");
  // hook-done is still missing after the agent returned, so the hook is blocked and the agent did
  // not wait for it.
  EXPECT_FALSE(fs::exists(m_temp / "hook-done"));
  // Opening the FIFO for writing blocks until the hook has it open for reading. Writing "go" then
  // ends the hook's read.
  int release = ::open((m_temp / "release").c_str(), O_WRONLY);
  ASSERT_GE(release, 0);
  ASSERT_EQ(::write(release, "go\n", 3), 3);
  ::close(release);
  EXPECT_TRUE(WaitForFile(m_temp / "hook-done"));
  // No pwned file exists, so neither the semicolon nor the $( ) in the user name was run.
  EXPECT_FALSE(fs::exists(m_temp / "pwned"));
}

// Installed, the agent sits in a system folder with no map or hook beside it; the user's data
// directory (as the mail program chooses it) holds them. One beside the program still comes first.
TEST_F(OstrLdaTest, AnInstalledAgentFindsMapAndHookInTheUsersDataDirectory) {
  // The copy sits in usr/bin with no map or hook beside it, so both must come from the data
  // directory.
  fs::create_directories(m_temp / "usr/bin");
  fs::copy_file(kAgent, m_temp / "usr/bin/ostrlda");
  const std::string agent = m_temp / "usr/bin/ostrlda";
  struct Case {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::string dataDirectory;
  };
  // An absolute XDG_DATA_HOME is used with ostrail/ below it. Without one, or with a relative one,
  // the data directory is HOME/.local/share/ostrail/.
  const Case cases[] = {
      {"data home named", "{T}/xdg/", "xdg/ostrail/"},
      {"data home from the home directory", std::nullopt, "home/.local/share/ostrail/"},
      {"a relative data home is not one", "xdg", "home/.local/share/ostrail/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no mail, xdg or home directory and no hook marker, so nothing carries
    // over from the case before.
    fs::remove_all(m_temp / "mail");
    fs::remove_all(m_temp / "xdg");
    fs::remove_all(m_temp / "home");
    fs::remove(m_temp / "hook-ran");
    m_temp.Write(c.dataDirectory + "mailaddr", T("* {T}/mail/\n"));
    // The hook records its first argument through a temporary file and a rename, so the marker
    // appears complete.
    WriteExecutable(c.dataDirectory + "ldarcvd", T("#!/bin/sh\necho \"$1\" > {T}/hook-ran.tmp && mv {T}/hook-ran.tmp {T}/hook-ran\n"));
    ProgramRun run(agent);
    run.Args({"-P", "joe"}).Input("hello\n").Env("HOME", m_temp / "home")
        .Env("XDG_DATA_HOME", c.xdgDataHome ? std::optional<std::string>(T(*c.xdgDataHome)) : std::nullopt);
    ProgramOutcome r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(Listing(m_temp / "mail").size(), 1u);
    ASSERT_TRUE(WaitForFile(m_temp / "hook-ran"));
    // The hook found in the data directory ran and got the user name as its first argument.
    EXPECT_EQ(m_temp.Read("hook-ran"), "joe\n");
  }

  // The map beside the program now points to {T}/beside. {T}/mail still holds the one file from
  // the last case, and must hold only that after this run.
  m_temp.Write("usr/bin/mailaddr", T("* {T}/beside/\n"));
  ProgramRun run(agent);
  ProgramOutcome r = run.Args({"-P", "joe"}).Input("hello\n").Env("HOME", m_temp / "home").Env("XDG_DATA_HOME", std::nullopt).Run();
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  EXPECT_EQ(Listing(m_temp / "beside").size(), 1u);
  EXPECT_EQ(Listing(m_temp / "mail").size(), 1u) << "the map in the data directory is not used";
}

TEST_F(OstrLdaTest, ReportsDeliveryOnlyAfterFileAndDirectoryAreSynced) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted)";
  ProgramRun run("/usr/bin/strace");
  // -f follows child processes and -qq keeps strace's own notices out. Only the four calls that
  // the order check needs are written to {T}/trace.
  run.Args({"-f", "-qq", "-o", T("{T}/trace"), "-e", "trace=openat,fsync,linkat,exit_group", kAgent, "joe"})
      .Input("hello\n")
      .Env("ETC", m_temp.Path())
      .Env("ASAN_OPTIONS", "detect_leaks=0");  // the leak checker cannot run under a tracer
  ProgramOutcome r = Isolated(run).Run();
  ASSERT_EQ(r.exitCode, 0) << r.errorText;

  std::ifstream trace(m_temp / "trace");
  std::vector<std::string> lines;
  for (std::string l; std::getline(trace, l);) lines.push_back(l);
  std::smatch m;
  std::string fileFd, dirFd;
  std::vector<std::string> events;
  for (const auto& l : lines) {
    // This is the descriptor of the unnamed O_TMPFILE file; a later such open replaces it.
    if (std::regex_search(l, m, std::regex("openat\\(.*O_TMPFILE.*\\) = (\\d+)"))) fileFd = m[1];
    // This is the descriptor opened on the mail directory itself, which the agent syncs after
    // naming the file.
    if (std::regex_search(l, m, std::regex("openat\\(AT_FDCWD, \"" + m_temp.Path() + "/mail\", .*O_DIRECTORY.*\\) = (\\d+)")))
      dirFd = m[1];
    // strace pads before the "=", hence " +="; only calls that returned 0 are counted.
    if (!fileFd.empty() && std::regex_search(l, std::regex("fsync\\(" + fileFd + "\\) += 0"))) events.push_back("sync file");
    // The unnamed file gets its name by linking /proc/self/fd/N into the mail directory.
    if (!fileFd.empty() && l.find("linkat(AT_FDCWD, \"/proc/self/fd/" + fileFd + "\"") != std::string::npos &&
        std::regex_search(l, std::regex("\\) += 0$")))
      events.push_back("name file");
    if (!dirFd.empty() && std::regex_search(l, std::regex("fsync\\(" + dirFd + "\\) += 0"))) events.push_back("sync directory");
    if (l.find("exit_group(0)") != std::string::npos) events.push_back("exit 0");
  }
  // The file's data is synced before it gets a name, and the directory after the name is linked.
  // Only then does the agent exit 0, so success is reported after both the data and the name were
  // synced.
  EXPECT_EQ(events, (std::vector<std::string>{"sync file", "name file", "sync directory", "exit 0"}));
}

TEST_F(OstrLdaTest, AFailedSyncOrNamingLeavesNoFile) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted)";
  // The path in each message shows how far the agent got. A failed file sync names only the
  // directory, while the later failures name the chosen .rcv file.
  struct Case {
    const char* name;
    std::string inject;
    int exitCode;
    std::string message;  // a regular expression
  } cases[] = {
      {"file sync fails", "fsync:error=EIO:when=1", 74, "    ostrlda: message file write failed: \"{T}/mail/\"\n"},
      {"directory sync fails", "fsync:error=EIO:when=2", 74,
       "    ostrlda: message file write failed: \"{T}/mail/[0-9A-F]{8}\\.rcv\"\n"},
      {"naming fails", "linkat:error=ENOSPC", 71, "    ostrlda: fopen failed: \"{T}/mail/[0-9A-F]{8}\\.rcv\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run("/usr/bin/strace");
    // strace makes the chosen call fail. when=1 is the first fsync (the file) and when=2 the
    // second (the directory), and every linkat fails with ENOSPC.
    run.Args({"-f", "-qq", "-o", "/dev/null", "-e", "inject=" + c.inject, kAgent, "joe"})
        .Input("hello\n")
        .Env("ETC", m_temp.Path())
        .Env("ASAN_OPTIONS", "detect_leaks=0");
    ProgramOutcome r = run.Run();
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(std::regex_match(r.errorText, std::regex(T(c.message)))) << r.errorText;
    // Even when the directory sync fails after the name was linked, the directory must be empty.
    // Each case also starts from the directory the case before left empty.
    EXPECT_EQ(Listing(m_temp / "mail"), std::vector<std::string>{});
  }
}

TEST_F(OstrLdaTest, FullDiskExitsWithAFailureAndLeavesNoPartialFile) {
  // A 64 KiB tmpfs. When it cannot be mounted here, the test is skipped with the reason.
  SmallTmpfs disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  // 512 KiB of input cannot fit, so writing or naming fails, which gives 74 or 71 depending on
  // where it stopped.
  ProgramOutcome r = ProgramRun(kAgent).Args({"joe"}).Env("ETC", disk.Path()).Input(std::string(512 * 1024, 'x')).Run();
  EXPECT_TRUE(r.exitCode == 74 || r.exitCode == 71) << r.exitCode;
  EXPECT_TRUE(std::regex_match(r.errorText, std::regex("    ostrlda: (message file write failed|fopen failed): \".*\"\n")))
      << r.errorText;
  EXPECT_EQ(Listing(disk.Path() + "/mail"), std::vector<std::string>{});

  // The failed run left the space free again, so a small message still fits and is delivered.
  r = ProgramRun(kAgent).Args({"joe"}).Env("ETC", disk.Path()).Input("small\n").Run();
  EXPECT_EQ(r.exitCode, 0) << r.errorText;
  EXPECT_EQ(Listing(disk.Path() + "/mail").size(), 1u);
}

}  // namespace
