#pragma once
// A tiny tmpfs mounted on a fresh temporary directory: a disk that fills up after a few kilobytes.
// Mounting needs root; where it cannot be done, Mounted() is false and SkipReason() says why.
#include <string>

namespace testing_support {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& size = "64k");
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& SkipReason() const { return m_skipReason; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_skipReason;
  bool m_mounted = false;
};

}  // namespace testing_support
