#pragma once
// The user's mail filters in file order (a new filter last), stored in "ostr.flt", and their run
// over each message the retrieval thread fetches.
//
// The retrieval thread runs the filters while the maintenance dialogs may change them on the window
// thread: every operation takes the manager's lock, and a caller that iterates, or keeps or changes
// a filter it got from the manager, holds Lock() meanwhile. A run works on a copy of the filters
// taken under the lock, so the dialogs never wait for its disk work.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "addressing/DataFileText.h"
#include "addressing/Filter.h"
#include "kit/DList.h"

namespace addressing {

// Name under which the manager is registered with the application's object registry.
inline constexpr const char* kFilterManagerObject = "FilterManager";

enum class MailDirection { Outgoing, Incoming };

class FilterManager {
 public:
  // The inbox index: "<userDirectory>/<indexFileName>"; its directory holds the inbox messages and
  // the folder directories.
  explicit FilterManager(std::string inboxIndexPath = {});
  FilterManager(const FilterManager&) = delete;
  FilterManager& operator=(const FilterManager&) = delete;

  std::string InboxIndexPath() const;
  // After a log-in as another profile.
  void SetInboxIndexPath(std::string path);

  // 0, or -1 when the file cannot be opened (the filters are still cleared when asked). Only lines
  // that begin with "+" or "-" are filters.
  int Load(const std::string& fileName, ClearFirst clear);
  // Backs the file up, then replaces it as a whole. 0, or -1 when it cannot be written (the old file
  // then stays as it was).
  // `error`, when given, receives the errno of the step that failed.
  int Save(const std::string& fileName, int* error = nullptr) const;

  // Runs the filters for the direction on a message whose file the caller has just written into the
  // inbox directory and whose inbox index line it has built. Returns 1 when the message stays in
  // the inbox (its line has been appended to the inbox index), 0 when filters took it out (its
  // file has been deleted, after every copy was safely in its folder), -1 when its line could not
  // be appended to the inbox index (the message file is left alone).
  int ApplyFilters(std::string_view text, std::string_view indexLine, MailDirection direction,
                   const FilterOutlets& outlets = {});
  // The same with the inbox index given.
  int ApplyFilters(std::string_view text, std::string_view indexLine, MailDirection direction,
                   const std::string& inboxIndexPath, const FilterOutlets& outlets);

  Filter* Append(std::unique_ptr<Filter> filter);
  // Hands the filter back to the caller; null when it is not in the list.
  std::unique_ptr<Filter> Remove(const Filter* filter);
  std::size_t Count() const;

  tDList<Filter>::iterator begin() const { return m_filters.begin(); }
  tDList<Filter>::iterator end() const { return m_filters.end(); }

  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

 private:
  mutable std::recursive_mutex m_lock;
  tDList<Filter> m_filters;
  std::string m_inboxIndexPath;
};

// The retrieval thread's call: the filters registered as "FilterManager" run on incoming mail with
// the inbox index given. Without a registered manager there are no filters: the message stays in
// the inbox.
int ApplyFilters(std::string_view text, std::string_view indexLine, const std::string& inboxIndexPath,
                 const FilterOutlets& outlets);

}  // namespace addressing
