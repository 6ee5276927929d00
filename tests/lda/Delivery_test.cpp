// Delivering one message into a directory, by both ways of creating the file.
#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "lda/Delivery.h"
#include "lda/MessageFileName.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::SmallTmpfs;
using testing_support::TempDir;

namespace lda {
namespace {

// A fixed clock puts every delivery in a test into the same second, so the first candidate is
// always 6B1D7EF1.rcv and name collisions can be forced.
constexpr std::time_t kFrozen = 0x6B1D7EF1;
std::time_t FrozenClock(std::time_t*) { return kFrozen; }

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  // The error_code overload keeps a missing directory from throwing; it lists as empty.
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// The input as a readable descriptor (the read end of a pipe filled by a thread).
class Input {
 public:
  explicit Input(std::string text) {
    // A delivery that fails before reading closes the pipe under the writer.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    m_read = fds[0];
    // Writing from a thread lets inputs larger than the pipe buffer flow while the delivery reads
    // them.
    m_writer = std::thread([w = fds[1], text = std::move(text)] {
      std::size_t done = 0;
      while (done < text.size()) {
        ssize_t n = ::write(w, text.data() + done, text.size() - done);
        // Because SIGPIPE is ignored, a closed read end makes write fail instead of killing the
        // process, and the writer stops.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(w);
    });
  }
  ~Input() {
    ::close(m_read);
    // The read end is closed first, so a writer blocked on a full pipe gets an error and join
    // cannot hang.
    m_writer.join();
  }
  int Fd() const { return m_read; }

 private:
  int m_read = -1;
  std::thread m_writer;
};

class DeliveryTest : public ::testing::TestWithParam<Staging> {
 protected:
  DeliveryResult Deliver(const std::string& text, const std::string& directory) {
    Input input(text);
    DeliveryRequest request;
    request.inputFd = input.Fd();
    request.directory = directory;
    request.clock = &FrozenClock;
    request.staging = GetParam();
    // Input lives until DeliverMessage returns; then its destructor closes the read end and joins
    // the writer.
    return DeliverMessage(request);
  }

  TempDir m_temp;
  // The mail directory does not exist yet, so each delivery test also covers creating it.
  std::string m_mail = m_temp.Path() + "/mail/";
};

TEST_P(DeliveryTest, WritesTheConvertedTextIntoAPrivateNewDirectory) {
  DeliveryResult r = Deliver("a\r\n\r\nb\r\n", m_mail);
  ASSERT_EQ(r.status, DeliveryStatus::Delivered);
  EXPECT_EQ(r.path, m_mail + "6B1D7EF1.rcv");
  // CR LF line ends are kept and one lone LF is appended.
  EXPECT_EQ(m_temp.Read("mail/6B1D7EF1.rcv"), "a\r\n\r\nb\r\n\n");
  struct stat st{};
  ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
  // The file must be 0600 and the newly made directory 0700.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(m_mail.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Listing(m_mail), std::set<std::string>{"6B1D7EF1.rcv"});
}

TEST_P(DeliveryTest, TakenNamesFallBackInOrderAndNothingIsOverwritten) {
  m_temp.WriteAll({{"mail/6B1D7EF1.rcv", "old"}, {"mail/6B1D7EF1.002", "old2"}});
  // .rcv is taken, so the first numbered name .001 is used; the next delivery skips the existing
  // .002 and takes .003.
  EXPECT_EQ(Deliver("one\n", m_mail).path, m_mail + "6B1D7EF1.001");
  EXPECT_EQ(Deliver("two\n", m_mail).path, m_mail + "6B1D7EF1.003");
  EXPECT_EQ(m_temp.Read("mail/6B1D7EF1.rcv"), "old");
  EXPECT_EQ(m_temp.Read("mail/6B1D7EF1.002"), "old2");
  EXPECT_EQ(m_temp.Read("mail/6B1D7EF1.003"), "two\r\n\n");
}

TEST_P(DeliveryTest, AllThousandNamesTakenLeavesTheDirectoryAsItWas) {
  // Fills every name MessageFileName gives for the frozen time, indexes 0 to kNameCandidates-1.
  for (int i = 0; i < kNameCandidates; ++i) m_temp.Write("mail/" + MessageFileName(kFrozen, i), "x");
  auto before = Listing(m_mail);
  DeliveryResult r = Deliver("text\n", m_mail);
  EXPECT_EQ(r.status, DeliveryStatus::NamesTaken);
  // Even on failure the result names the first candidate.
  EXPECT_EQ(r.path, m_mail + "6B1D7EF1.rcv");
  EXPECT_EQ(Listing(m_mail), before);
}

TEST_P(DeliveryTest, ALargeMessageCrossesEveryBufferIntact) {
  std::string in, expected;
  // 40000 lines with 0 to 89 extra characters each, so line ends fall at many different offsets of
  // any fixed-size buffer.
  for (int i = 0; i < 40000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), 'x');
    in += line + "\r\n";
    expected += line + "\r\n";
  }
  expected += "\n";
  DeliveryResult r = Deliver(in, m_mail);
  ASSERT_EQ(r.status, DeliveryStatus::Delivered);
  EXPECT_EQ(m_temp.Read("mail/6B1D7EF1.rcv"), expected);
}

TEST_P(DeliveryTest, ReadFailureLeavesNoFile) {
  // read() on a directory descriptor fails with EISDIR, so the first read fails.
  int directoryFd = ::open(m_temp.Path().c_str(), O_RDONLY | O_DIRECTORY);  // read() gives EISDIR
  DeliveryRequest request;
  request.inputFd = directoryFd;
  request.directory = m_mail;
  request.staging = GetParam();
  DeliveryResult r = DeliverMessage(request);
  ::close(directoryFd);
  EXPECT_EQ(r.status, DeliveryStatus::ReadFailed);
  EXPECT_EQ(r.error, EISDIR);
  // An empty listing covers both a directory never made and one left empty.
  EXPECT_TRUE(Listing(m_mail).empty());
}

TEST_P(DeliveryTest, ADirectoryThatCannotBeMadeIsACreateFailure) {
  m_temp.Write("plainfile", "x");
  // The path runs through a regular file, so the directory cannot be made.
  DeliveryResult r = Deliver("text\n", m_temp.Path() + "/plainfile/mail/");
  EXPECT_EQ(r.status, DeliveryStatus::CreateFailed);
  EXPECT_EQ(m_temp.Read("plainfile"), "x");
}

TEST_P(DeliveryTest, FullDiskLeavesNoPartialFile) {
  SmallTmpfs disk("64k");
  // Mounting a tmpfs can need privileges; without the mount the test is skipped.
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  std::string mail = disk.Path() + "/mail/";
  ASSERT_EQ(Deliver("small\n", mail).status, DeliveryStatus::Delivered);
  auto before = Listing(mail);

  DeliveryResult r = Deliver(std::string(512 * 1024, 'x') + "\n", mail);
  // Running out of space may surface while creating the file or while writing it, so either status
  // is accepted.
  EXPECT_TRUE(r.status == DeliveryStatus::WriteFailed || r.status == DeliveryStatus::CreateFailed);
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(Listing(mail), before);
  // The space is free again: nothing hidden holds it either.
  EXPECT_EQ(Deliver("after\n", mail).status, DeliveryStatus::Delivered);
}

TEST_P(DeliveryTest, WritersInTheSameSecondNeverShareAName) {
  constexpr int kWriters = 16;
  std::vector<std::thread> writers;
  std::vector<DeliveryResult> results(kWriters);
  for (int i = 0; i < kWriters; ++i)
    writers.emplace_back([&, i] { results[static_cast<std::size_t>(i)] = Deliver("writer " + std::to_string(i) + "\n", m_mail); });
  for (auto& w : writers) w.join();
  std::set<std::string> contents;
  for (const auto& r : results) {
    ASSERT_EQ(r.status, DeliveryStatus::Delivered);
    contents.insert(m_temp.Read("mail/" + fs::path(r.path).filename().string()));
  }
  EXPECT_EQ(Listing(m_mail).size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(Listing(m_mail).count("6B1D7EF1.rcv"), 1u);
  // 16 names in candidate order are .rcv and then .001 up to .015.
  EXPECT_EQ(Listing(m_mail).count("6B1D7EF1.015"), 1u);
}

// Runs each parameterised test once per staging mode and names each run by its mode.
INSTANTIATE_TEST_SUITE_P(Staging, DeliveryTest, ::testing::Values(Staging::Unnamed, Staging::Direct),
                         [](const auto& info) { return info.param == Staging::Unnamed ? "Unnamed" : "Direct"; });

int Unread(int fd) {
  int bytes = 0;
  // FIONREAD gives the bytes still queued in the pipe; -1 means the ioctl failed.
  return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// The thread waits in the kernel (state S in its stat line).
bool Sleeping(pid_t tid) {
  if (tid == 0) return false;
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter is found from the last ')' because the command name in parentheses may itself
  // contain spaces or parentheses.
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

TEST(Delivery, AMessageBeingWrittenIsNotVisibleUnderAnyName) {
  TempDir temp;
  std::string mail = temp.Path() + "/mail/";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  DeliveryResult result;
  std::atomic<pid_t> agentTid{0};
  std::thread agent([&] {
    // Zero until the thread has started, which Sleeping treats as not sleeping.
    agentTid = ::gettid();
    DeliveryRequest request;
    request.inputFd = fds[0];
    request.directory = mail;
    result = DeliverMessage(request);
  });
  // 15 bytes: a header line, a blank line and an unfinished body line.
  ASSERT_EQ(::write(fds[1], "From: a\r\n\r\nhalf", 15), 15);
  // Look while the agent holds the first part and waits for the rest: the pipe is drained and the
  // agent sleeps in its next read.
  while (!fs::exists(mail) || Unread(fds[0]) > 0 || !Sleeping(agentTid)) std::this_thread::yield();
  EXPECT_TRUE(Listing(mail).empty());
  // The 7 bytes finish the body line, and closing the write end gives the agent end of input.
  ASSERT_EQ(::write(fds[1], " done\r\n", 7), 7);
  ::close(fds[1]);
  agent.join();
  ::close(fds[0]);
  ASSERT_EQ(result.status, DeliveryStatus::Delivered);
  EXPECT_EQ(Listing(mail).size(), 1u);
  // The two writes join into one body line, ended with CR LF and the added lone LF.
  EXPECT_EQ(temp.Read("mail/" + fs::path(result.path).filename().string()), "From: a\r\n\r\nhalf done\r\n\n");
}

}  // namespace
}  // namespace lda
