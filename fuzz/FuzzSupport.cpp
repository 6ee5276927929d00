/*
 * Provides what the fuzz harnesses share: splitting text at LF, and one scratch directory for the
 * whole run. The Sandbox singleton makes a unique directory under TMPDIR, or /tmp when that is
 * unset or empty, and builds the chain a/b/box inside it. The whole tree is removed when the
 * program ends. Reset empties box between inputs, and StrayOutsideBox checks that nothing escaped
 * into the levels above box. The static file helpers work on any path, and a failed write aborts
 * the run.
 */
#include "FuzzSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzzing {

// A trailing LF adds no empty last line: "a\nb\n" gives {"a","b"}, "a\n\nb" gives {"a","","b"},
// and empty text gives no lines. The views point into the caller's text, so that text must outlive
// them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  return lines;
}

Sandbox& Sandbox::Instance() {
  // A function-local static is built on the first call and destroyed at exit, so the tree is
  // created once and removed once per run.
  static Sandbox sandbox;
  return sandbox;
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostr-fuzz-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the buffer itself is passed and
  // pattern then holds the created path.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  m_root = pattern;
  m_box = m_root + "/a/b/box";
  std::filesystem::create_directories(m_box);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

void Sandbox::Reset() {
  std::error_code ignored;
  // Only box is rebuilt; root, a and b stay, so StrayOutsideBox can still inspect them.
  std::filesystem::remove_all(m_box, ignored);
  std::filesystem::create_directories(m_box);
}

std::string Sandbox::StrayOutsideBox() const {
  // Each row pairs a directory with the one name allowed in it, and the first entry with any other
  // name is returned.
  const std::string levels[][2] = {{m_root, "a"}, {m_root + "/a", "b"}, {m_root + "/a/b", "box"}};
  for (const auto& [directory, only] : levels) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename() != only) return entry.path().string();
    }
  }
  return {};
}

void Sandbox::WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string Sandbox::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Sandbox::FileNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // Sorting makes the result independent of the order the directory lists its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fuzzing
