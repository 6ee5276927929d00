#pragma once
// The texts the index views show: column titles and one tagged text per row. A backquote starts a
// tag in the list control: "`T" next column, "`A<n>" attribute n (icon and colour), "`R" the row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/CaseFold.h"

namespace store {
class MailEntry;
struct FolderEntry;
}  // namespace store

namespace shell {

inline constexpr const char* kInboxColumnTitles = "`T`A1`A9From`TSubject`TDate/Time`TTo";
inline constexpr const char* kOutboxColumnTitles = "`R`T`A6`A1To`TSubject`TDate/Time`TFrom";
inline constexpr const char* kFolderViewColumnTitles = "`R`T`A6`A1From`TSubject`TDate/Time`TTo";
inline constexpr const char* kFolderListColumnTitles =
    "`R`T`A8`A1Folder`TEntries`TNew`TPopup?`TDate/Time`TSize`T`TPath";

// Attributes of the rows. Received mail in the inbox and in the other views is numbered apart.
enum RowAttribute : int {
  kAttrNewArrival = 2,
  kAttrOutgoingUnsent = 4,
  kAttrOutgoingSent = 5,
  kAttrFolderClosed = 6,
  kAttrFolderOpen = 7,
  kAttrFolderHasNew = 2,
  kAttrFolderNoNew = 4,
};

int InboxRowAttribute(char status);
int MessageRowAttribute(const store::MailEntry& entry);

// The index line's "YY/MM/DD" in the short date form and "HH:MM" in the local time form; a date
// or time that cannot be read is shown as the line has it.
std::string RowDate(std::string_view yymmdd);
std::string RowTime(std::string_view hhmm);

enum class MessageView { Outbox, Folder };

std::string InboxRowText(const store::MailEntry& entry, bool newArrival);
std::string MessageRowText(const store::MailEntry& entry, MessageView view);

struct FolderRowFacts {
  bool pageOpen = false;
  long messageCount = 0;       // "MessageCtr" of the folder's index
  std::int64_t lastChange = 0;  // seconds since the epoch; 0 when the index is missing
  std::int64_t size = 0;
};
std::string FolderRowText(const store::FolderEntry& folder, const FolderRowFacts& facts);

// Opening this many windows at once asks first.
bool AskBeforeOpening(bool warnManyWindows, int threshold, int selected);
std::string ManyWindowsText(int selected);

// Find in a list: the row text, cut to 300 bytes, holds the text in any letter case. `needle` is the
// text's case key of the kind `kind` (see text/CaseFold.h).
bool RowMatches(std::string_view rowText, std::string_view needle, text::CaseKeyKind kind);

// The next row after (forward) or before (backward) `from` whose text matches, or -1. `from` -1
// starts a forward search at the first row.
template <class RowTextAt>
int FindRow(int count, int from, bool forward, std::string_view text, RowTextAt rowText) {
  const text::CaseKeyKind kind = text::CaseKeyKindOf(text);
  const std::string needle = text::CaseKey(text, kind);
  for (int row = forward ? from + 1 : from - 1; row >= 0 && row < count; row += forward ? 1 : -1)
    if (RowMatches(rowText(row), needle, kind)) return row;
  return -1;
}

}  // namespace shell

namespace store {
class FolderList;
}

namespace shell {

// The folders of the move and copy submenus, in folder-list order: those with `inMoveCopyMenus`.
std::vector<store::FolderEntry*> MoveCopyMenuFolders(const store::FolderList& folders);
// "~%c - %s": the mark of the i-th submenu folder is a digit, from i = 10 a letter (A, B, ...).
std::string MoveCopyMenuText(int i, std::string_view description);

}  // namespace shell
