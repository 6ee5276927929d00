/*
 * Builds the tagged text of each index row from mail and folder entries. Each row starts with "`R"
 * and its attribute tags, then cells joined by "`T". Every cell taken from stored text passes
 * through Cell, so a backquote cannot start a tag. RowDate and RowTime turn index dates and times
 * into the locale's forms and fall back to the stored text. The file also holds the find test used
 * by FindRow, the many-windows prompt and the move/copy submenu texts.
 */
#include "shell/IndexRows.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "store/FolderEntry.h"
#include "store/MailEntry.h"
#include "store/TimeFormat.h"

namespace shell {
namespace {

// Backquotes would be read as tags; index lines never hold one, but folder descriptions might.
std::string Cell(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '`') c = '\'';
  return out;
}

// Reads s[at] and s[at+1] as a number from 00 to 99. It returns false, leaving value untouched,
// when either character is missing or is not a digit.
bool TwoDigits(std::string_view s, std::size_t at, int& value) {
  if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return false;
  value = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

std::string DateTimeCell(const store::MailEntry& e) { return RowDate(e.date()) + " " + RowTime(e.time()); }

}  // namespace

// Inbox attributes: status 'R' gives 8, a blank status gives 7 and any other status gives 6.
int InboxRowAttribute(char status) { return status == 'R' ? 8 : status != ' ' ? 6 : 7; }

int MessageRowAttribute(const store::MailEntry& entry) {
  char status = entry.status();
  if (!entry.isReceived()) return status == 'S' ? kAttrOutgoingSent : kAttrOutgoingUnsent;
  // Received mail outside the inbox is numbered one higher than in the inbox: 'R' gives 9, blank
  // gives 8 and any other status gives 7.
  return status == 'R' ? 9 : status != ' ' ? 7 : 8;
}

std::string RowDate(std::string_view d) {
  int yy = 0, mm = 0, dd = 0;
  // Only an exact "YY/MM/DD" with a month of 1–12 and a day of 1–31 is reformatted. For example,
  // "96/12/26" becomes 26 December 1996 and "05/01/02" becomes 2 January 2005.
  if (d.size() != 8 || d[2] != '/' || d[5] != '/' || !TwoDigits(d, 0, yy) || !TwoDigits(d, 3, mm) ||
      !TwoDigits(d, 6, dd) || mm < 1 || mm > 12 || dd < 1 || dd > 31)
    return std::string(d);
  std::tm when{};
  when.tm_year = yy < 80 ? yy + 100 : yy;  // the "%y" reading: 80–99 are the 1900s
  when.tm_mon = mm - 1;
  when.tm_mday = dd;
  return store::FormatTime("%x", when);
}

std::string RowTime(std::string_view t) {
  int hh = 0, mi = 0;
  if (t.size() != 5 || t[2] != ':' || !TwoDigits(t, 0, hh) || !TwoDigits(t, 3, mi) || hh > 23 || mi > 59)
    return std::string(t);
  std::tm when{};
  when.tm_hour = hh;
  when.tm_min = mi;
  // The format is the same for every row; asking the locale once per row would cost more than the row.
  static const std::string format = store::LocalTimeFormat();
  return store::FormatTime(format, when);
}

std::string InboxRowText(const store::MailEntry& e, bool newArrival) {
  std::string row = "`R`A" + std::to_string(InboxRowAttribute(e.status()));
  if (newArrival) row += "`A2";
  // Inbox cells follow kInboxColumnTitles: sender, subject, date and time, then recipient.
  row += "`T" + Cell(e.from()) + "`T" + Cell(e.subject()) + "`T" + DateTimeCell(e) + "`T" + Cell(e.to());
  return row;
}

std::string MessageRowText(const store::MailEntry& e, MessageView view) {
  // The outbox shows the recipient first and the sender last; folder views show them the other way
  // round.
  std::string_view first = view == MessageView::Outbox ? e.to() : e.from();
  std::string_view last = view == MessageView::Outbox ? e.from() : e.to();
  return "`R`A" + std::to_string(MessageRowAttribute(e)) + "`T" + Cell(first) + "`T" + Cell(e.subject()) + "`T" +
         DateTimeCell(e) + "`T" + Cell(last);
}

std::string FolderRowText(const store::FolderEntry& f, const FolderRowFacts& facts) {
  std::string date, time;
  // With no index (lastChange 0), the date/time cell holds a single space.
  if (facts.lastChange > 0) {
    std::time_t t = static_cast<std::time_t>(facts.lastChange);
    std::tm local{};
    localtime_r(&t, &local);
    date = store::FormatTime("%x", local);
    static const std::string format = store::LocalTimeFormat();
    time = store::FormatTime(format, local);
  }
  std::string row = "`R`A" + std::to_string(facts.pageOpen ? kAttrFolderOpen : kAttrFolderClosed);
  row += "`A" + std::to_string(f.newCount != 0 ? kAttrFolderHasNew : kAttrFolderNoNew);
  // Cells: description, message count, new count (blank when zero), the Y/N popup flag, date and
  // time, size, an empty column, then the directory.
  row += "`T" + Cell(f.description) + "`T" + std::to_string(facts.messageCount) + "`T" +
         (f.newCount != 0 ? std::to_string(f.newCount) : std::string()) + "`T" + (f.inMoveCopyMenus ? "Y" : "N") +
         "`T" + date + " " + time + "`T" + std::to_string(facts.size) + "`T`T" + Cell(f.directory);
  return row;
}

bool AskBeforeOpening(bool warnManyWindows, int threshold, int selected) {
  // The selected > 0 test keeps an empty selection from asking when threshold is 0 or less. With a
  // threshold of 5, opening 5 asks and opening 4 does not.
  return warnManyWindows && selected > 0 && selected >= threshold;
}

std::string ManyWindowsText(int n) {
  char text[300];
  std::snprintf(text, sizeof text,
                "You have requested to open %d messages.  This will result in %d windows being created on your "
                "desktop.  Do you really wish to open ALL of these messages?",
                n, n);
  return text;
}

bool RowMatches(std::string_view rowText, std::string_view needle, text::CaseKeyKind kind) {
  if (needle.empty()) return false;
  // An empty needle never matches. Otherwise the first 300 bytes of the row are case-keyed with
  // the needle's kind and searched.
  return text::CaseKey(rowText.substr(0, 300), kind).find(needle) != std::string::npos;
}

}  // namespace shell

#include "store/FolderList.h"

namespace shell {

std::vector<store::FolderEntry*> MoveCopyMenuFolders(const store::FolderList& folders) {
  std::vector<store::FolderEntry*> out;
  for (auto& f : folders.entries)
    if (f.inMoveCopyMenus) out.push_back(&f);
  return out;
}

std::string MoveCopyMenuText(int i, std::string_view description) {
  // i = 0–9 give '0'–'9', i = 10 gives 'A' and i = 35 gives 'Z'. For example, i = 12 with "Work"
  // gives "~C - Work".
  char mark = i < 10 ? char('0' + i) : char('A' + (i - 10));
  // The list has room for 200 marks at most; later folders share the last one.
  if (i >= 36) mark = 'Z';
  return std::string("~") + mark + " - " + Cell(description);
}

}  // namespace shell
