#pragma once
// The files of a directory that are newer than a start time, oldest first: what the local delivery
// agent has left since the last import.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace work {

// Times in hundredths of a second since 1970: the resolution of the stored start date. Whole
// seconds would not do: a file delivered in the same second as the newest one imported, but after
// the import, would never be newer than the start date and never be imported.
using Centiseconds = std::int64_t;

class NewFileList {
 public:
  struct File {
    std::string name;
    Centiseconds modified = 0;
    // The full time of the last write: files of the same hundredth keep the order they were written.
    std::int64_t modifiedNs = 0;
  };

  // Regular files matching `pattern` whose last write is later than `start`.
  NewFileList(const std::string& directory, std::string_view pattern, Centiseconds start);

  // Drops every name that matches the pattern.
  void RemoveMatching(std::string_view pattern);

  const std::vector<File>& Files() const { return m_files; }
  std::size_t Count() const { return m_files.size(); }
  // The last write time of the newest listed file; 0 when the list is empty.
  Centiseconds Newest() const { return m_newest; }

 private:
  void Recompute();
  std::vector<File> m_files;
  Centiseconds m_newest = 0;
};

}  // namespace work
