#include "addressing/FilterManager.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"
#include "store/AsciiCase.h"
#include "store/LineAppend.h"
#include "store/MailEntry.h"
#include "store/MailMessage.h"
#include "store/SafeName.h"
#include "store/TextLines.h"

namespace addressing {
namespace {

ProcessWhen RunFor(MailDirection direction) {
  return direction == MailDirection::Incoming ? ProcessWhen::Inbound : ProcessWhen::Outbound;
}

void DeleteInboxFile(const std::string& inboxIndexPath, std::string_view indexLine) {
  auto entry = store::ParseIndexLine(indexLine, 1);
  // The name comes from a line the caller built, but it is joined to a directory before a delete.
  if (!store::IsPlainName(entry->fileName())) return;
  const std::string path = store::ReplaceFileName(inboxIndexPath, entry->fileName());
  if (::unlink(path.c_str()) == 0) kit::SyncDirectoryOf(path);
}

}  // namespace

FilterManager::FilterManager(std::string inboxIndexPath) : m_inboxIndexPath(std::move(inboxIndexPath)) {}

std::string FilterManager::InboxIndexPath() const {
  auto lock = Lock();
  return m_inboxIndexPath;
}

void FilterManager::SetInboxIndexPath(std::string path) {
  auto lock = Lock();
  m_inboxIndexPath = std::move(path);
}

int FilterManager::Load(const std::string& fileName, ClearFirst clear) {
  std::vector<std::unique_ptr<Filter>> read;
  std::ifstream in(fileName, std::ios::binary);
  bool opened = in.is_open();
  if (opened) {
    std::string line;
    while (store::ReadFullLine(in, line) == 0) {
      store::TrimTrailing(line);
      if (line.empty() || (line.front() != '+' && line.front() != '-')) continue;
      auto filter = std::make_unique<Filter>();
      filter->ParseFilterLine(line);
      read.push_back(std::move(filter));
    }
  }
  auto lock = Lock();
  if (clear == ClearFirst::Yes) m_filters.Clear();
  for (auto& filter : read) m_filters.Add(std::move(filter));
  return opened ? 0 : -1;
}

int FilterManager::Save(const std::string& fileName, int* error) const {
  std::string content;
  {
    auto lock = Lock();
    for (const Filter& filter : m_filters) {
      content += filter.FilterLine();
      content += "\r\n";
    }
  }
  BackUpDataFile(fileName);
  int failed = kit::WriteFileAtomically(fileName, content);
  if (error) *error = failed;
  return failed == 0 ? 0 : -1;
}

int FilterManager::ApplyFilters(std::string_view text, std::string_view indexLine, MailDirection direction,
                                const FilterOutlets& outlets) {
  return ApplyFilters(text, indexLine, direction, InboxIndexPath(), outlets);
}

int FilterManager::ApplyFilters(std::string_view text, std::string_view indexLine, MailDirection direction,
                                const std::string& inboxIndexPath, const FilterOutlets& outlets) {
  // The run's own copies carry the matched flags, so a dialog editing the list meanwhile neither
  // waits for the copies below nor sees half a run.
  std::vector<Filter> filters;
  {
    auto lock = Lock();
    for (const Filter& filter : m_filters)
      if (filter.enabled && filter.processWhen == RunFor(direction)) filters.push_back(filter);
  }
  for (Filter& filter : filters) filter.ClearMatched();

  const store::MailMessage message = store::MailMessage::FromText(text);
  int keep = 1;
  for (Filter& filter : filters) {
    int d = filter.Evaluate(message);
    if (d == kFilterDeletesNow) {
      keep = 0;
      break;
    }
    if (d == kFilterTakesOut) keep = 0;
  }

  if (keep == 1 && store::AppendLineDurably(inboxIndexPath, indexLine) != 0) keep = -1;

  bool allCopied = true;
  // Two filters filing into the same folder make one copy: the second would find the file in the
  // way, fail, and bring the message back into the inbox although it is safely filed.
  std::vector<std::string> filedInto;
  for (const Filter& filter : filters) {
    if (!filter.Matched()) continue;
    if (filter.copyToFolder && std::any_of(filedInto.begin(), filedInto.end(), [&filter](const std::string& id) {
          return store::EqualsIgnoringCase(id, filter.folderId);
        }))
      continue;
    int copied = filter.CopyToFolder(inboxIndexPath, indexLine, outlets);
    // -1 means the folder index could not take the line and the copy was taken back: the message
    // is no more in that folder than after a failed file copy.
    if (copied != 1) allCopied = false;
    else if (filter.copyToFolder && !filter.folderId.empty()) filedInto.push_back(filter.folderId.str());
  }

  if (!allCopied && keep == 0) {
    TraceLine("Filters failed ... writing to inbox\n");
    // When even the inbox index cannot take the line, the caller must learn it, so that the message
    // stays on the server: its file is left where it is.
    keep = store::AppendLineDurably(inboxIndexPath, indexLine) == 0 ? 1 : -1;
  }

  if (keep == 0) DeleteInboxFile(inboxIndexPath, indexLine);
  if (outlets.status) outlets.status("");
  return keep;
}

Filter* FilterManager::Append(std::unique_ptr<Filter> filter) {
  auto lock = Lock();
  return m_filters.Add(std::move(filter));
}

std::unique_ptr<Filter> FilterManager::Remove(const Filter* filter) {
  auto lock = Lock();
  return m_filters.Remove(filter);
}

std::size_t FilterManager::Count() const {
  auto lock = Lock();
  return m_filters.Count();
}

int ApplyFilters(std::string_view text, std::string_view indexLine, const std::string& inboxIndexPath,
                 const FilterOutlets& outlets) {
  auto* manager = kit::ObjectRegistry::Instance().GetObject<FilterManager>(kFilterManagerObject);
  if (manager) return manager->ApplyFilters(text, indexLine, MailDirection::Incoming, inboxIndexPath, outlets);
  return store::AppendLineDurably(inboxIndexPath, indexLine) == 0 ? 1 : -1;
}

}  // namespace addressing
