// A remove-mode check against a real Dovecot while the store's writes and flushes fail at random
// (libfiu's preloaded POSIX wrappers): afterwards every message must be on the server still, or in
// the store whole with its index line, never lost and never kept half.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/Directory.h"
#include "net/Pop3Client.h"
#include "shell/SettingsStore.h"
#include "store/MailEntry.h"
#include "support/DovecotServer.h"
#include "support/ProgramRun.h"
#include "support/SampleMessage.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"
#include "work/StartDate.h"

namespace {

using testing_support::DovecotServer;
using testing_support::ProgramOutcome;
using testing_support::ProgramRun;
using testing_support::SampleMessage;
using testing_support::TempDir;
using namespace std::chrono_literals;

constexpr const char* kFiuRun = "/usr/bin/fiu-run";
constexpr const char* kStrace = "/usr/bin/strace";

std::vector<std::string> Messages() {
  const std::size_t sizes[] = {300, 5000, 70 * 1024, 900, 200 * 1024, 1500, 40 * 1024, 600, 12000, 3000};
  std::vector<std::string> messages;
  for (int i = 0; i < 20; ++i) messages.push_back(SampleMessage(i + 1, sizes[i % 10] + static_cast<std::size_t>(i) * 37));
  return messages;
}

// What the server still holds, read in a session of our own (not under the fault injector).
std::vector<std::string> LeftOnServer(std::uint16_t port) {
  net::Pop3Options pop3;
  pop3.configuredPort = port;
  pop3.fallbackPorts.clear();
  pop3.timeout = 20s;
  net::Pop3Client client("127.0.0.1", DovecotServer::kUser, DovecotServer::kPassword,
                         net::Pop3Client::PortChoice::ConfiguredFirst, pop3);
  std::vector<std::string> texts;
  if (!client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line) || !client.Login()) {
    ADD_FAILURE() << "cannot read the server back";
    return texts;
  }
  const int count = client.Stat();
  for (int i = 1; i <= count; ++i) {
    auto text = client.Retr(i);
    if (text) texts.push_back(*text);
    else ADD_FAILURE() << "cannot fetch message " << i << " back";
  }
  client.Quit();
  return texts;
}

struct Store {
  std::map<std::string, std::string> files;  // message file name -> content
  std::vector<std::string> indexed;          // the file name of every index line
  std::vector<std::string> badLines;         // index lines that do not parse
};

Store ReadStore(const std::string& dir) {
  Store store;
  for (const auto& name : kit::ListDirectory(dir))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".RCV") == 0)
      kit::ReadWholeFile(dir + "/" + name, store.files[name]);
  std::string index;
  if (kit::ReadWholeFile(dir + "/ostr.ndx", index)) {
    std::size_t at = 0;
    while (at < index.size()) {
      std::size_t end = index.find('\n', at);
      if (end == std::string::npos) end = index.size();
      std::string line = index.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      auto entry = store::ParseIndexLine(line, 0);
      if (entry) store.indexed.push_back(entry->fileName());
      else store.badLines.push_back(line);
    }
  }
  return store;
}

// Runs the check program under fiu-run with these failure points enabled at random.
void RunUnderFaults(const std::vector<std::string>& enable, const std::vector<std::string>& program) {
  std::vector<std::string> args{"-x", "-f", ""};
  for (const auto& e : enable) {
    args.push_back("-c");
    args.push_back("enable_random name=" + e);
  }
  args.push_back(FETCH_ONCE_PATH);
  args.insert(args.end(), program.begin(), program.end());
  const ProgramOutcome run =
      ProgramRun(kFiuRun).Args(args).Env("LSAN_OPTIONS", "suppressions=" OSTR_LSAN_SUPPRESSIONS).TimeLimit(120s).Run();
  // A failed write is an error to report, never a crash.
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.errorText << run.outputText;
}

// Every message is either still at its source or in the store whole with its index line, and the
// store holds nothing else. Returns how many messages stayed at the source unstored.
int ExpectEachMessageKept(const std::vector<std::string>& messages, const std::vector<std::string>& atSource,
                          const std::string& storeDir) {
  const Store store = ReadStore(storeDir);
  EXPECT_EQ(store.badLines, std::vector<std::string>{});
  for (const auto& [name, content] : store.files) {
    EXPECT_NE(std::find(messages.begin(), messages.end(), content), messages.end())
        << name << " is not a whole message (" << content.size() << " bytes)";
    EXPECT_EQ(std::count(store.indexed.begin(), store.indexed.end(), name), 1) << name << " and its index line";
  }
  for (const auto& name : store.indexed) EXPECT_EQ(store.files.count(name), 1u) << "index line without file: " << name;
  int leftAfterFailure = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const bool atHome = std::find(atSource.begin(), atSource.end(), messages[i]) != atSource.end();
    const bool stored = std::any_of(store.files.begin(), store.files.end(), [&](const auto& f) {
      return f.second == messages[i] && std::count(store.indexed.begin(), store.indexed.end(), f.first) == 1;
    });
    EXPECT_TRUE(atHome || stored) << "message " << i + 1 << " is lost";
    leftAfterFailure += atHome && !stored;
  }
  return leftAfterFailure;
}

// One remove-mode POP3 check under faults; see ExpectEachMessageKept.
int CheckUnderFaults(DovecotServer& server, const std::vector<std::string>& messages,
                     const std::vector<std::string>& enable) {
  server.Fill(messages);
  TempDir dir;
  kit::MakePrivateDirectory(dir / "mail");
  RunUnderFaults(enable, {"pop3", std::to_string(server.Port()), DovecotServer::kUser, DovecotServer::kPassword,
                          dir / "mail", dir / "mail.cfg"});
  return ExpectEachMessageKept(messages, LeftOnServer(server.Port()), dir / "mail");
}

#define NEEDS_FIU_AND_DOVECOT(server)                                                                  \
  if (::geteuid() != 0) SKIP_OR_FAIL("needs root (Dovecot switches to the mail user's id)");           \
  if (::access(kFiuRun, X_OK) != 0) SKIP_OR_FAIL("fiu-run is missing (scripts/install-deps installs fiu-utils)"); \
  if (!(server).Start()) SKIP_OR_FAIL((server).Problem())

TEST(FetchFaults, FailedWritesNeverLoseAMessageNorKeepHalfOfOne) {
  DovecotServer server;
  NEEDS_FIU_AND_DOVECOT(server);
  // libfiu seeds its generator itself and takes no seed from us, so the same row fails differently
  // on each run; several rows and probabilities stand in for seeds.
  struct Case {
    const char* name;
    std::vector<std::string> enable;
  } cases[] = {
      {"writes fail now and then", {"posix/io/rw/write,probability=0.1", "posix/io/rw/writev,probability=0.1"}},
      {"writes fail often", {"posix/io/rw/write,probability=0.3", "posix/io/rw/writev,probability=0.3"}},
      {"writes fail mostly", {"posix/io/rw/write,probability=0.6", "posix/io/rw/pwrite,probability=0.6"}},
      {"flushes fail", {"posix/io/sync/fsync,probability=0.3", "posix/io/sync/fdatasync,probability=0.3"}},
      {"short writes and failed flushes",
       {"posix/io/rw/write/reduce,probability=0.5", "posix/io/sync/fsync,probability=0.2"}},
      {"the connection drops as well",
       {"posix/io/rw/write,probability=0.2", "posix/io/sync/fsync,probability=0.2", "posix/io/net/send,probability=0.02"}},
      {"writes fail often, again", {"posix/io/rw/write,probability=0.3", "posix/io/rw/writev,probability=0.3"}},
  };
  const std::vector<std::string> messages = Messages();
  int leftAfterFailure = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    leftAfterFailure += CheckUnderFaults(server, messages, c.enable);
  }
  // Guards against an injector that silently did nothing: some messages must have stayed behind.
  EXPECT_GT(leftAfterFailure, 0);
}

TEST(FetchFaults, IndexLineThatCannotBeCutOffAgainNamesNoMissingFile) {
  DovecotServer server;
  NEEDS_FIU_AND_DOVECOT(server);
  const std::vector<std::string> messages = Messages();
  for (int run = 0; run < 3; ++run)
    CheckUnderFaults(server, messages,
                     {"posix/io/sync/fsync,probability=0.3", "posix/io/rw/ftruncate,probability=0.5"});
}

// A check killed (SIGKILL, as by a crash) after naming message files and before their index lines
// were safe leaves files no index names. The next check removes them, fetches those messages again
// (they were neither deleted nor counted) and indexes each exactly once.
TEST(FetchFaults, CheckKilledPartWayLeavesNothingUnindexedAfterTheNextOne) {
  DovecotServer server;
  if (::geteuid() != 0) SKIP_OR_FAIL("needs root (Dovecot switches to the mail user's id)");
  if (::access(kStrace, X_OK) != 0) SKIP_OR_FAIL("strace is missing (scripts/install-deps installs it)");
  if (!server.Start()) SKIP_OR_FAIL(server.Problem());
  std::vector<std::string> messages;
  for (int i = 0; i < 100; ++i) messages.push_back(SampleMessage(i + 1, 1000 + static_cast<std::size_t>(i) * 53));
  struct Case {
    const char* name;
    std::vector<std::string> trace;  // what strace stops at, and where it kills
    bool earlierGroupIndexed;        // whether a group before the one killed was safely indexed
  } cases[] = {
      {"while the first group is named", {"-e", "trace=linkat", "-e", "inject=linkat:signal=KILL:when=30"}, false},
      // The group is named and its directory flushed; the index is about to be opened for its lines.
      {"before the first index line",
       {"-e", "trace=openat", "-P", "ostr.ndx", "-e", "inject=openat:signal=KILL:when=1"}, false},
      // Groups are at most 64 messages, so at least one is indexed and counted by then.
      {"while a later group is named", {"-e", "trace=linkat", "-e", "inject=linkat:signal=KILL:when=80"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Fill(messages);
    TempDir dir;
    kit::MakePrivateDirectory(dir / "mail");
    const std::vector<std::string> check{"pop3", std::to_string(server.Port()), DovecotServer::kUser,
                                         DovecotServer::kPassword, dir / "mail", dir / "mail.cfg"};
    std::vector<std::string> args{"-f", "-qq", "-o", "/dev/null"};
    for (std::string a : c.trace) args.push_back(a == "ostr.ndx" ? dir / "mail/ostr.ndx" : a);
    args.push_back(FETCH_ONCE_PATH);
    args.insert(args.end(), check.begin(), check.end());
    // The leak checker cannot run under a tracer.
    ProgramRun(kStrace).Args(args).Env("ASAN_OPTIONS", "detect_leaks=0").TimeLimit(120s).Run();
    const Store killed = ReadStore(dir / "mail");
    ASSERT_EQ(!killed.indexed.empty(), c.earlierGroupIndexed) << "killed elsewhere than meant";
    ASSERT_GT(killed.files.size(), killed.indexed.size()) << "the kill left no unindexed file to test with";

    const ProgramOutcome again = ProgramRun(FETCH_ONCE_PATH)
                                     .Args(check)
                                     .Env("LSAN_OPTIONS", "suppressions=" OSTR_LSAN_SUPPRESSIONS)
                                     .TimeLimit(120s)
                                     .Run();
    ASSERT_EQ(again.exitCode, 0) << again.errorText << again.outputText;
    EXPECT_EQ(ExpectEachMessageKept(messages, LeftOnServer(server.Port()), dir / "mail"), 0) << again.outputText;
    const Store store = ReadStore(dir / "mail");
    EXPECT_EQ(store.indexed.size(), messages.size());
    EXPECT_EQ(store.files.size(), messages.size());
    for (const auto& message : messages)
      EXPECT_EQ(std::count_if(store.files.begin(), store.files.end(), [&](const auto& f) { return f.second == message; }), 1);
    EXPECT_FALSE(dir.Exists("mail/ostr.pnd"));
  }
}

TEST(FetchFaults, FailedWritesDuringALocalImportNeverLoseADeliveredFile) {
  if (::access(kFiuRun, X_OK) != 0) SKIP_OR_FAIL("fiu-run is missing (scripts/install-deps installs fiu-utils)");
  const std::vector<std::string> messages = Messages();
  const std::vector<std::vector<std::string>> rows{
      {"posix/io/rw/write,probability=0.3", "posix/io/rw/writev,probability=0.3"},
      {"posix/io/rw/write/reduce,probability=0.5", "posix/io/sync/fsync,probability=0.3"},
      {"posix/io/rw/write,probability=0.6", "posix/io/sync/fsync,probability=0.1"},
  };
  int leftAfterFailure = 0;
  for (const auto& enable : rows) {
    SCOPED_TRACE(enable.front());
    TempDir dir;
    kit::MakePrivateDirectory(dir / "mail");
    kit::MakePrivateDirectory(dir / "drop");
    const std::time_t base = 1'700'000'000;
    shell::WriteSmtpDate(dir / "mail.cfg", work::EncodeStartDate(base * 100LL));
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const std::string path = dir / ("drop/" + std::to_string(i) + ".rcv");
      ASSERT_EQ(kit::WriteFileAtomically(path, messages[i]), 0);
      const struct timespec times[2] = {{base + 10 + static_cast<std::time_t>(i), 0}, {base + 10 + static_cast<std::time_t>(i), 0}};
      ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    RunUnderFaults(enable, {"local", dir / "drop", dir / "mail", dir / "mail.cfg"});
    std::vector<std::string> left;
    for (const auto& name : kit::ListDirectory(dir / "drop")) left.push_back(dir.Read("drop/" + name));
    leftAfterFailure += ExpectEachMessageKept(messages, left, dir / "mail");
  }
  EXPECT_GT(leftAfterFailure, 0);
}

}  // namespace
