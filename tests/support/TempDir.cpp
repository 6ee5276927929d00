/*
 * TempDir makes a unique directory under the system temp path on construction and removes it
 * recursively on destruction, ignoring errors. Its file helpers take names relative to it.
 * WorkingDirectory saves the current directory, changes to another, and changes back when it goes
 * out of scope.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  std::string base = (fs::temp_directory_path() / "ostr-test-XXXXXX").string();
  // Failure throws, so every constructed TempDir has a real directory.
  if (!::mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  m_path = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  fs::path p = fs::path(m_path) / name;
  fs::create_directories(p.parent_path());
  // trunc replaces the contents of an existing file instead of appending to them.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

void TempDir::WriteAll(const std::map<std::string, std::string>& files) const {
  for (const auto& [name, content] : files) Write(name, content);
}

// A missing file gives an empty string, since nothing can be read from the failed stream.
std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(m_path) / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(fs::path(m_path) / name); }

WorkingDirectory::WorkingDirectory(const std::string& path) {
  m_previous = fs::current_path().string();
  fs::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when the previous directory is
  // gone.
  fs::current_path(m_previous, ec);
}

}  // namespace testing_support
