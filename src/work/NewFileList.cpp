/*
 * Scans a directory once and keeps the regular files that match the pattern and were last written
 * after the start time, then orders them by their full nanosecond write time. Recompute keeps the
 * newest centisecond time up to date after construction and after RemoveMatching.
 */
#include "work/NewFileList.h"

#include <sys/stat.h>

#include <algorithm>

#include "kit/Directory.h"
#include "kit/Trace.h"
#include "work/FileNamePattern.h"
#include "work/StartDate.h"

namespace work {

NewFileList::NewFileList(const std::string& directory, std::string_view pattern, Centiseconds start) {
  for (const auto& name : kit::ListDirectory(directory)) {
    if (!MatchesPattern(name, pattern)) continue;
    struct stat st {};
    const std::string path = directory + "/" + name;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Nanoseconds are truncated: 1000 s and 123456789 ns give 100012; only a strictly later time
    // is kept, so a file equal to start is left out.
    const Centiseconds modified =
        static_cast<Centiseconds>(st.st_mtim.tv_sec) * 100 + st.st_mtim.tv_nsec / 10'000'000;
    const int rc = modified > start ? 1 : 0;
    TraceLine("file: %s date: %s ... start: %s, rc = %d\n", name.c_str(), StartDateText(modified).c_str(),
              StartDateText(start).c_str(), rc);
    if (rc) m_files.push_back({name, modified, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec});
  }
  // A stable sort keeps directory order for files with identical nanosecond times.
  std::stable_sort(m_files.begin(), m_files.end(),
                   [](const File& a, const File& b) { return a.modifiedNs < b.modifiedNs; });
  Recompute();
}

void NewFileList::RemoveMatching(std::string_view pattern) {
  // Recompute then makes sure Newest no longer reflects a dropped file.
  std::erase_if(m_files, [pattern](const File& f) { return MatchesPattern(f.name, pattern); });
  Recompute();
}

void NewFileList::Recompute() {
  m_newest = 0;
  for (const auto& f : m_files) m_newest = std::max(m_newest, f.modified);
}

}  // namespace work
