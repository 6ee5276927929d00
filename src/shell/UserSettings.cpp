/*
 * Builds the record a new profile starts with, turns profile dates into comparable day counts, and
 * derives values from a record: the SMTP port, the POP3 password in use and the index and
 * folder-list paths. The path helpers read only the stored directory and file-name fields.
 */
#include "shell/UserSettings.h"

#include <cstring>

#include "store/MessageFileName.h"
#include "store/StoreLayout.h"

namespace shell {

ProfileDate ProfileDate::FromYmd(int year, int month, int day) {
  // Each part is stored one below its value; for example, December is stored as month 11.
  return ProfileDate{std::uint8_t(day - 1), std::uint8_t(month - 1), std::uint16_t(year - 1)};
}

ProfileDate ProfileDate::Today(std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted back to calendar values before
  // FromYmd takes one off again.
  return FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

long ProfileDate::DayNumber() const {
  // Days from civil date (H. Hinnant's algorithm).
  long y = Year();
  unsigned m = unsigned(Month()), d = unsigned(Day());
  // Counts years from March, so January and February belong to the previous year and a leap day
  // falls at the end of that year.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Day of a March-based year: March 1 gives (153*0+2)/5+0 = 0, and January 1 gives (153*10+2)/5 =
  // 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The subtraction shifts the count so that the header's epoch is day 0.
  return era * 146097 + long(doe) - 719468;
}

UserSettings UserSettings::Defaults(std::time_t now) {
  UserSettings s;
  PersistedSettings& p = s;
  // Only the persisted base is zeroed, because the derived part holds std::string and std::map
  // members that must keep their constructed state. Every persisted field not set below starts at
  // 0 or as an empty string.
  std::memset(&p, 0, sizeof p);
  s.version = kSettingsVersion;
  SetField(s.notebookTabText, "Mail");
  SetField(s.userDirectory, store::kDefaultUserDirectory);
  SetField(s.indexFileName, store::kDefaultIndexFile);
  s.readVia = 1;
  s.deliverVia = 0;
  s.checkInterval = 2;
  s.removeFromServer = 0;
  s.quoteOnReply = 1;
  s.sendImmediately = 1;
  SetField(s.quotePrefix, ">");
  s.saveOutgoing = 1;
  s.wrapColumn = 74;
  s.autoCheck = 1;
  s.headerEditBefore = 1;
  s.backgroundBeep = 1;
  SetField(s.replyTemplate, "default.tf");
  SetField(s.externalEditor, "c:\\os2\\e.exe");
  SetField(s.attachDirectory, store::kDefaultAttachDirectory);
  s.autosaveSeconds = 30;
  s.resendInterval = 5;
  s.profileCreated = ProfileDate::Today(now);
  s.stayAfterReply = 1;
  s.confirmDeleteViewer = 1;
  s.confirmDeleteIndex = 1;
  s.warnBlankSubject = 1;
  s.confirmPrintIndex = 1;
  s.confirmExit = 1;
  s.confirmExitWindows = 1;
  s.hintsIndex = 1;
  s.hintsViewer = 1;
  s.hintDelay = 1;
  s.warnQuestionableHeader = 1;
  s.showNewCount = 1;
  s.warnManyWindows = 1;
  s.manyWindowsThreshold = 3;
  s.reformatOutgoing = 1;
  s.promptCounterReset = 1;
  // The login password starts as a copy of the user directory text just stored.
  SetField(s.loginPassword, FieldText(s.userDirectory));
  s.reserved = 1;

  std::memset(s.sessionPopPassword, 0, sizeof s.sessionPopPassword);
  // The session copies start from the persisted flags, which are still 0 from the memset.
  s.showHeadersNow = s.showHeadersInViewer;
  s.headerInEditorNow = s.headerInEditor;
  s.majorTabsShown = 0;
  s.newMailSound = "newmail1.wav";
  s.secondSound = "newmail1.wav";
  return s;
}

ConnectionSettings ConnectionSettings::Protected() {
  ConnectionSettings c;
  c.popSecurity = kImplicit;
  c.smtpSecurity = kStartTls;
  c.smtpPort = 587;
  return c;
}

std::uint16_t ConnectionSettings::EffectiveSmtpPort() const {
  if (smtpPort != 0) return smtpPort;
  // Used only when smtpPort is 0: implicit TLS gives 465, STARTTLS gives 587, and anything else
  // gives 25.
  return smtpSecurity == kImplicit ? 465 : smtpSecurity == kStartTls ? 587 : 25;
}

std::string EffectivePopPassword(const UserSettings& settings) {
  // A non-NUL first byte means a password was typed this session, and it takes precedence over the
  // stored one.
  if (settings.sessionPopPassword[0] != '\0') return FieldText(settings.sessionPopPassword);
  return FieldText(settings.popPassword);
}

std::string InboxIndexPath(const UserSettings& settings) {
  // Trailing slashes are dropped, so "mail/" and "in.ndx" give "mail/in.ndx", and a directory of
  // only slashes gives the bare file name.
  std::string dir = FieldText(settings.userDirectory);
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  // An empty directory means the working directory, never the file-system root.
  return dir.empty() ? FieldText(settings.indexFileName) : dir + "/" + FieldText(settings.indexFileName);
}

std::string OutboxIndexPath(const UserSettings& settings) {
  // The outbox index has the inbox index's path with only its extension replaced.
  return store::ReplaceExtension(InboxIndexPath(settings), store::kOutboxIndexExtension);
}

std::string FolderListPath(const UserSettings& settings) {
  std::string dir = FieldText(settings.userDirectory);
  // Unlike InboxIndexPath, an empty directory yields an empty path, and the trimming loop keeps at
  // least one character.
  if (dir.empty()) return {};
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/" + std::string(store::kFolderMasterIndex);
}

}  // namespace shell
