#pragma once
// Private copies of files handed to the desktop's opener (an attachment opened from a message). The
// opener runs in the background and its viewer may read the copy long after we asked, so a copy
// cannot be removed when the opener returns; instead every copy lives in a private directory below
// one per-user parent, and directories nobody has touched for a while are removed at start and at
// exit. Nothing here follows a symbolic link: a link inside a copy directory is removed as a link,
// and a parent that is a link, or not ours, is refused and left alone.
#include <chrono>
#include <string>

namespace kit {

// How long a copy directory is kept after its last change: a viewer may still be reading it.
inline constexpr std::chrono::hours kOpenedCopyLifetime{24};

class OpenedCopies {
 public:
  // $XDG_RUNTIME_DIR/ostrail-open where the session has a runtime directory (private to the user
  // and emptied at log-out), else ${TMPDIR:-/tmp}/ostrail-open-<uid>.
  static std::string DefaultParent();

  explicit OpenedCopies(std::string parent) : m_parent(std::move(parent)) {}

  const std::string& Parent() const { return m_parent; }

  // Makes the parent when missing (0700) and a fresh private directory in it; returns the new
  // directory's path, or empty with `error` set when the parent is refused or nothing can be made.
  std::string NewDirectory(std::string& error) const;

  // Removes what in the parent has not changed since `now - lifetime`: a directory counts as changed
  // when it or an entry directly in it was. A missing parent has nothing to remove. Returns the
  // number of entries of the parent removed, or -1 with `error` set when the parent is refused
  // (a link, not a directory, not ours). Entries that cannot be removed are left and not counted.
  int RemoveStale(std::chrono::system_clock::time_point now, std::chrono::seconds lifetime,
                  std::string& error) const;

 private:
  std::string m_parent;
};

}  // namespace kit
