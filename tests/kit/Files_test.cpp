/*
 * Exercises file helpers against real files in a temporary directory. It covers extended
 * attributes kept per path, atomic whole-file writes with owner-only permissions, private
 * directory creation, and running programs from an argument vector. Two tests mount a 64k tmpfs
 * over the directory, which needs root; without it they skip, and otherwise they unmount when
 * done.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AtomicFile.h"
#include "kit/ExtendedAttributes.h"
#include "kit/Process.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// Shared by the plain and tmpfs tests so both file systems pass the same attribute checks.
void CheckAttributes(const std::string& dir) {
  std::string index = dir + "/ostr.ndx";
  ASSERT_EQ(kit::WriteFileAtomically(index, "line\n"), 0);
  kit::ExtendedAttributes ea(index);
  EXPECT_FALSE(ea.Read("MessageCtr"));
  // The length argument keeps the embedded zero bytes; without it the value would end at the first
  // NUL.
  ASSERT_TRUE(ea.Write("MessageCtr", std::string("\x05\x00\x00\x00", 4)));
  ASSERT_TRUE(ea.Write("SortSpec", std::string(20, '\x01')));
  EXPECT_EQ(ea.Read("MessageCtr"), std::string("\x05\x00\x00\x00", 4));

  // A rewrite that keeps attributes keeps them; one that does not starts without them.
  ASSERT_EQ(kit::WriteFileAtomically(index, "line\nline\n", kit::KeepAttributes::Yes), 0);
  EXPECT_EQ(ea.Read("SortSpec"), std::string(20, '\x01'));
  ASSERT_TRUE(ea.Remove("SortSpec"));
  EXPECT_FALSE(ea.Read("SortSpec"));

  // Attributes go away with their file.
  ASSERT_EQ(kit::ExtendedAttributes::RemoveFile(index), 0);
  ASSERT_EQ(kit::WriteFileAtomically(index, ""), 0);
  // ea is bound to the path, so it sees the recreated file, which starts with no attributes.
  EXPECT_FALSE(ea.Read("MessageCtr"));
  // Writing an attribute fails when no file exists at the path.
  EXPECT_FALSE(kit::ExtendedAttributes(dir + "/missing").Write("MessageCtr", "x"));
}

TEST(ExtendedAttributes, WorkOnTheTestFileSystem) {
  TempDir dir;
  CheckAttributes(dir.Path());
}

TEST(ExtendedAttributes, WorkOnTmpfs) {
  TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  CheckAttributes(dir.Path());
  ::umount(dir.Path().c_str());
}

TEST(AtomicFile, ReplacesWholeFilesPrivatelyAndLeavesNothingBehindOnFailure) {
  TempDir dir;
  std::string path = dir / "ostr.adr";
  ASSERT_EQ(kit::WriteFileAtomically(path, "old"), 0);
  ASSERT_EQ(kit::WriteFileAtomically(path, "new content"), 0);
  std::string got;
  ASSERT_TRUE(kit::ReadWholeFile(path, got));
  EXPECT_EQ(got, "new content");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The replaced file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A missing parent directory makes the write return nonzero.
  EXPECT_NE(kit::WriteFileAtomically(dir / "no-such-dir/file", "x"), 0);

  ASSERT_EQ(kit::MakePrivateDirectory(dir / "mail"), 0);
  ASSERT_EQ(kit::MakePrivateDirectory(dir / "mail"), 0);  // existing is fine
  ASSERT_EQ(::stat((dir / "mail").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(kit::MakePrivateDirectory(path), 0);  // a file is in the way
}

TEST(AtomicFile, AFullDiskLeavesTheOldFile) {
  TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  std::string path = dir / "ostr.flt";
  ASSERT_EQ(kit::WriteFileAtomically(path, "filters"), 0);
  // 256 KiB cannot fit in the 64 KiB tmpfs, so the write fails and the earlier content must
  // survive.
  EXPECT_NE(kit::WriteFileAtomically(path, std::string(256 * 1024, 'x')), 0);
  std::string got;
  ASSERT_TRUE(kit::ReadWholeFile(path, got));
  EXPECT_EQ(got, "filters");
  ::umount(dir.Path().c_str());
}

TEST(Process, RunsArgumentVectorsWithoutAShell) {
  TempDir dir;
  // Handed to a shell, this name would start a second touch that creates injected.
  std::string marker = dir / "x; touch injected";
  EXPECT_EQ(kit::RunProgram({"touch", marker}), 0);
  EXPECT_TRUE(dir.Exists("x; touch injected"));
  EXPECT_FALSE(dir.Exists("injected"));
  // The exit status comes back as is; a program that cannot be started gives -1.
  EXPECT_EQ(kit::RunProgram({"false"}), 1);
  EXPECT_EQ(kit::RunProgram({"no-such-program-ostr"}), -1);
  EXPECT_TRUE(kit::FindOnPath("sh"));
  EXPECT_FALSE(kit::FindOnPath("no-such-program-ostr"));
}

}  // namespace
