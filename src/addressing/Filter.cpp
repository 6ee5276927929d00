#include "addressing/Filter.h"

#include "addressing/FilterLine.h"
#include "addressing/FolderUpdate.h"
#include "addressing/SearchExpression.h"
#include "kit/Trace.h"
#include "store/AsciiCase.h"
#include "store/FolderList.h"
#include "store/MailEntry.h"
#include "store/MailList.h"
#include "store/MailMessage.h"
#include "store/StoreLayout.h"
#include "text/Utf8.h"

namespace addressing {
namespace {

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

struct FoundFolder {
  bool found = false;
  std::string name;
  std::string directory;
};

// The folder list view owns the folder list in memory and may be changing it on the window thread,
// so the filters read the list's file, which is only ever replaced whole.
FoundFolder FindFolder(const std::string& userDirectory, std::string_view folderId) {
  auto list = store::LoadFolderList(userDirectory + "/" + std::string(store::kFolderMasterIndex));
  const store::FolderEntry* entry = list->entries.FindIf(
      [folderId](const store::FolderEntry& e) { return store::EqualsIgnoringCase(e.directory, folderId); });
  if (!entry) return {};
  return {true, entry->description, entry->directory};
}

}  // namespace

std::string StorableFilterText(std::string_view text) {
  std::string out(text.substr(0, text.find('\0')));
  for (char& c : out) {
    if (c == '\\') c = '/';
    else if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

Filter::Filter(std::string_view line) {
  if (!line.empty()) ParseFilterLine(line);
}

void Filter::ParseFilterLine(std::string_view line) { ReadFilterLine(line, *this); }

std::string Filter::FilterLine() const { return WriteFilterLine(*this); }

void Filter::SetSearchText(std::string_view text) {
  m_searchText = StorableFilterText(text);
  NormaliseExpression(m_searchText);
}

std::string Filter::SimpleExpression() const {
  std::string expression = "{";
  if (searchFlags & kSearchBody) expression += 'M';
  if (searchFlags & kSearchHeader) {
    expression += 'H';
  } else {
    if (searchFlags & kSearchFrom) expression += 'F';
    if (searchFlags & kSearchTo) expression += 'T';
    if (searchFlags & kSearchSubject) expression += 'S';
  }
  expression += '}';
  expression += m_searchText;
  if (expression.size() > kMaxSimpleExpression) {
    expression.resize(kMaxSimpleExpression);
    // Half a UTF-8 letter would make the whole term bytes of an unknown character set, compared
    // without regard to the case of any letter beyond ASCII.
    expression.resize(expression.size() - text::CutUtf8TailLength(expression));
  }
  return expression;
}

int Filter::Evaluate(const store::MailMessage& message) {
  bool result = false;
  if (matchSense == MatchSense::Always) {
    result = true;
  } else if (filterType == FilterType::FreeForm) {
    result = MessageTextSearch(message, m_searchText);
  } else if (filterType == FilterType::Simple) {
    result = MessageTextSearch(message, SimpleExpression());
  }
  bool applies = matchSense == MatchSense::Always || (result == (matchSense == MatchSense::Matches));
  if (!applies) return kFilterKeepsInInbox;
  m_matched = true;
  switch (disposition) {
    case Disposition::DeleteNow: return kFilterDeletesNow;
    case Disposition::NotInInbox: return kFilterTakesOut;
    default: return kFilterKeepsInInbox;
  }
}

int Filter::CopyToFolder(const std::string& inboxIndexPath, std::string_view indexLine,
                         const FilterOutlets& outlets) const {
  if (!copyToFolder || folderId.empty()) return 1;
  const std::string userDirectory = DirectoryOf(inboxIndexPath);
  FoundFolder folder = FindFolder(userDirectory, folderId);
  if (folder.found && outlets.status) outlets.status("Copying to " + folder.name + " ...");

  // Folder directories are matched in any letter case, but the file system is not so lenient.
  const std::string directory = folder.found ? folder.directory : folderId.str();
  auto entry = store::ParseIndexLine(indexLine, 1);
  int result = store::CopyMessageToFolder(*entry, inboxIndexPath, userDirectory, directory);

  if (kit::TraceEnabled())
    TraceLine("Copy to folder [%s]: %s->%s (%ld)\n", alias.str().c_str(), inboxIndexPath.c_str(), folderId.str().c_str(),
              long(result));
  FolderUpdate update;
  if (folder.found) {
    update.directory = folder.directory;
    // A copy that failed put nothing new into the folder.
    update.added = result == 1 ? 1 : 0;
  }
  outlets.folderView.Post(kFolderUpdatedMessage, 0, 0, kit::MakePayload(std::move(update)));
  return result;
}

}  // namespace addressing
