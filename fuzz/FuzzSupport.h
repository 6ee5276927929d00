#pragma once
// What the harnesses share: a failed property stops the run with a message (libFuzzer then saves the
// input), inputs are cut into parts, and a private directory holds the files a parser reads or writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A property of the parser that must hold for every input.
#define FUZZ_CHECK(condition, ...)                                                           \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                     \
      std::fprintf(stderr, "\n");                                                            \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

namespace fuzzing {

// Reads an input front to back. Parts are separated by kPartSeparator, so that seed files stay
// readable text; the last part is whatever is left.
class FuzzInput {
 public:
  static constexpr std::string_view kPartSeparator = "\n~~\n";

  FuzzInput(const std::uint8_t* data, std::size_t size)
      : m_rest(reinterpret_cast<const char*>(data), size) {}

  // The first byte, or 0 when nothing is left.
  std::uint8_t Byte() {
    if (m_rest.empty()) return 0;
    auto b = static_cast<std::uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return b;
  }

  std::string_view Part() {
    std::size_t at = m_rest.find(kPartSeparator);
    std::string_view part = m_rest.substr(0, at);
    m_rest = at == std::string_view::npos ? std::string_view() : m_rest.substr(at + kPartSeparator.size());
    return part;
  }

  std::string_view Rest() {
    std::string_view rest = m_rest;
    m_rest = {};
    return rest;
  }

  bool Empty() const { return m_rest.empty(); }

 private:
  std::string_view m_rest;
};

// Lines of a text, split at LF (the LF not included).
std::vector<std::string_view> SplitLines(std::string_view text);

// A private directory for the whole run: <root>/a/b/box, where box is the folder handed to the
// parser. Reset empties box; NothingOutsideBox checks that no file appeared beside a/, b/ or box.
class Sandbox {
 public:
  static Sandbox& Instance();

  const std::string& Box() const { return m_box; }
  const std::string& Root() const { return m_root; }
  std::string Path(std::string_view name) const { return m_box + "/" + std::string(name); }

  void Reset();
  // The first name found beside the folders of the chain, or empty.
  std::string StrayOutsideBox() const;

  static void WriteFile(const std::string& path, std::string_view content);
  static std::string ReadFile(const std::string& path);
  // Regular files directly in a directory, sorted.
  static std::vector<std::string> FileNames(const std::string& directory);

 private:
  Sandbox();
  ~Sandbox();
  std::string m_root;
  std::string m_box;
};

}  // namespace fuzzing
