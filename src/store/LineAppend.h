#pragma once
// Adding one line to the end of an index file without rewriting it.
#include <string>
#include <string_view>
#include <vector>

namespace store {

// Appends `line` and CR LF to the file (created 0600 when missing) in one write, then flushes it to
// disk. When the file does not end in a line end (a torn earlier append), one is written first so
// that the new line stands on its own. A failed write is cut off again, leaving the file as it was.
// Holds the file's lock (kit::PathLock), which whoever rewrites an index holds too.
// Returns 0, or the errno of the step that failed.
int AppendLineDurably(const std::string& path, std::string_view line);

// While one of these lives on a thread, AppendLineDurably on that thread writes without waiting for
// the disk and leaves that to Flush(): a run of appends to the same index then costs one flush
// instead of one each. Whoever opens one must not treat the lines as safe (acknowledge anything to
// a server, remove a source) before Flush() has succeeded. Scopes nest: an inner one flushes its
// own appends.
class DeferredLineSync {
 public:
  DeferredLineSync();
  ~DeferredLineSync();  // flushes what is left, for want of anyone to tell
  DeferredLineSync(const DeferredLineSync&) = delete;
  DeferredLineSync& operator=(const DeferredLineSync&) = delete;

  // Flushes every file appended to since the last Flush, and the directories of files that were
  // created. 0, or the errno of the first flush that failed (all are still attempted).
  int Flush();

  // For AppendLineDurably: the scope open on this thread, or null.
  static DeferredLineSync* Current();
  void Remember(const std::string& path, bool created);

 private:
  DeferredLineSync* m_outer;
  std::vector<std::string> m_files;
  std::vector<std::string> m_directories;  // files whose directory entry is new
};

}  // namespace store
