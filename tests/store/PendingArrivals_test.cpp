// The list of names on their way into a store, and what a check killed part-way leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/Directory.h"
#include "store/IndexLine.h"
#include "store/PendingArrivals.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// An index line naming `name`.
std::string IndexLine(const std::string& name) {
  std::string line, path = name;
  store::BuildIndexLine("From: a@b\nSubject: s\n\nbody\n", line, path);
  return line + "\r\n";
}

class PendingArrivalsTest : public ::testing::Test {
 protected:
  std::string Index() const { return m_dir / "ostr.ndx"; }
  std::string List() const { return m_dir.Read("ostr.pnd"); }
  TempDir m_dir;
};

TEST_F(PendingArrivalsTest, LeftoversOfAKilledCheckGoUnlessAnIndexNamesThem) {
  m_dir.WriteAll({{"30E73211.RCV", "indexed"},
                  {"30E73212.rcv", "orphan"},
                  {"30E73213.RCV", "in the outbox index"},
                  {"30E73214.OUT", "outgoing"},
                  {"30E73215.RCV", "orphan too"},
                  {"30E73216.RCV", "not listed"},
                  {"notes.txt", "not a message"},
                  {"ostr.ndx", IndexLine("30E73211.rcv")},
                  {"ostr.out", IndexLine("30E73213.RCV")},
                  {"sub/30E73217.RCV", "outside"},
                  // A torn last line names nothing whole.
                  {"ostr.pnd", "ostr.ndx\n30E73211.RCV\n30E73212.rcv\n30E73213.RCV\n30E73214.OUT\nnotes.txt\n"
                               "../30E73216.RCV\nsub/30E73217.RCV\n30E73215.RCV\n30E7321"}});
  EXPECT_EQ(store::RemoveInterruptedArrivals(Index()), 2);
  EXPECT_EQ(kit::ListDirectory(m_dir.Path()),
            (std::vector<std::string>{"30E73211.RCV", "30E73213.RCV", "30E73214.OUT", "30E73216.RCV", "notes.txt",
                                      "ostr.ndx", "ostr.out", "sub"}));
  EXPECT_TRUE(m_dir.Exists("sub/30E73217.RCV"));
  EXPECT_EQ(store::RemoveInterruptedArrivals(Index()), 0);  // the list went with them
}

TEST_F(PendingArrivalsTest, ListWrittenForAnotherIndexNameIsSettledAgainstThatIndex) {
  // The index file name is a setting: a list written under the old name still counts that index.
  m_dir.WriteAll({{"30E73211.RCV", "indexed under the old name"},
                  {"30E73212.RCV", "orphan"},
                  {"old.ndx", IndexLine("30E73211.RCV")},
                  {"ostr.pnd", "old.ndx\n30E73211.RCV\n30E73212.RCV\n"}});
  EXPECT_EQ(store::RemoveInterruptedArrivals(Index()), 1);
  EXPECT_TRUE(m_dir.Exists("30E73211.RCV"));
  EXPECT_FALSE(m_dir.Exists("30E73212.RCV"));
}

TEST_F(PendingArrivalsTest, ListInUseOrAnUnreadableIndexLeavesEverythingInPlace) {
  m_dir.WriteAll({{"30E73212.RCV", "arriving"}, {"ostr.pnd", "ostr.ndx\n30E73212.RCV\n"}});
  {
    // A check of another process (another open file) holds the list.
    const int held = ::open((m_dir / "ostr.pnd").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(store::RemoveInterruptedArrivals(Index()), 0);
    EXPECT_EQ(store::PendingArrivals::Take(Index()), nullptr);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(held);
  }
  EXPECT_TRUE(m_dir.Exists("30E73212.RCV"));
  // An index there but unreadable may name anything.
  ASSERT_EQ(::mkdir(Index().c_str(), 0700), 0);
  EXPECT_EQ(store::RemoveInterruptedArrivals(Index()), 0);
  EXPECT_EQ(store::PendingArrivals::Take(Index()), nullptr);
  EXPECT_TRUE(m_dir.Exists("30E73212.RCV"));
  EXPECT_TRUE(m_dir.Exists("ostr.pnd"));
  ::rmdir(Index().c_str());
  // Once it can be read (here: it is gone, so it names nothing), taking the list settles it.
  auto arrivals = store::PendingArrivals::Take(Index());
  ASSERT_NE(arrivals, nullptr);
  EXPECT_FALSE(m_dir.Exists("30E73212.RCV"));
  EXPECT_EQ(List(), "");
}

TEST_F(PendingArrivalsTest, ListHoldsWhatIsPendingAndGoesWhenAllIsSettled) {
  {
    auto arrivals = store::PendingArrivals::Take(Index());
    ASSERT_NE(arrivals, nullptr);
    EXPECT_EQ(List(), "");
    ASSERT_EQ(arrivals->Add({"30E73211.RCV", "30E73212.RCV"}), 0);
    EXPECT_EQ(List(), "ostr.ndx\n30E73211.RCV\n30E73212.RCV\n");
    arrivals->Settled("30E73211.RCV");
    ASSERT_EQ(arrivals->Add({"30E73213.RCV"}), 0);
    EXPECT_EQ(List(), "ostr.ndx\n30E73212.RCV\n30E73213.RCV\n");
    // The owner ends with a name still pending (its index line never reached the disk): the list
    // stays for the next taker.
  }
  EXPECT_EQ(List(), "ostr.ndx\n30E73212.RCV\n30E73213.RCV\n");
  {
    auto arrivals = store::PendingArrivals::Take(Index());
    ASSERT_NE(arrivals, nullptr);
    ASSERT_EQ(arrivals->Add({"30E73214.RCV"}), 0);
    arrivals->Settled("30E73214.RCV");
  }
  EXPECT_FALSE(m_dir.Exists("ostr.pnd"));
}

}  // namespace
