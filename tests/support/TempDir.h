#pragma once
// A private temporary directory for one test, removed with everything in it afterwards. It can also
// make itself the working directory, since the program keeps its files relative to that.
#include <map>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  // Writes files (relative name → content), creating directories on the way.
  void Write(const std::string& name, const std::string& content) const;
  void WriteAll(const std::map<std::string, std::string>& files) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string m_path;
};

// Makes a directory the working directory for a scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();

 private:
  std::string m_previous;
};

}  // namespace testing_support
