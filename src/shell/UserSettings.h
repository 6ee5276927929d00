#pragma once
// The current profile's settings. The persisted part is one packed little-endian block of exactly
// 1280 bytes, stored under "Mail"/"." in the profile file; every field sits at a fixed offset so that
// profiles written by earlier versions and by other systems load unchanged.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

namespace shell {

// Date a profile was created: day−1, month−1, year−1.
#pragma pack(push, 1)
struct ProfileDate {
  std::uint8_t dayMinus1;
  std::uint8_t monthMinus1;
  std::uint16_t yearMinus1;

  static ProfileDate FromYmd(int year, int month, int day);
  static ProfileDate Today(std::time_t now);
  int Year() const { return yearMinus1 + 1; }
  int Month() const { return monthMinus1 + 1; }
  int Day() const { return dayMinus1 + 1; }
  // Days since 1 January 1970 (proleptic Gregorian); for comparing dates.
  long DayNumber() const;
};

struct PersistedSettings {
  std::int32_t version;
  char notebookTabText[31];
  char replyToAddress[81];
  char fromAddress[81];
  char popUserName[31];
  char popPassword[31];
  char popHost[81];
  char smtpHost[81];
  char userDirectory[131];
  char localMailPath[131];
  char indexFileName[161];
  std::int16_t readVia;
  std::int16_t deliverVia;
  std::int32_t checkInterval;
  std::int32_t removeFromServer;
  std::int16_t quoteOnReply;
  std::int16_t sendImmediately;
  char quotePrefix[31];
  std::int16_t saveOutgoing;
  std::int32_t wrapColumn;
  std::int16_t showHeadersInViewer;
  std::int16_t headerInEditor;
  std::int16_t autoCheck;
  std::int16_t headerEditBefore;
  std::int16_t headerEditAfter;
  std::int32_t backgroundBeep;
  std::int16_t toolbarPrintMode;
  std::int16_t printScreenMode;
  std::int16_t returnReceipt;
  char replyTemplate[92];
  std::int16_t useExternalEditor;
  char externalEditor[92];
  std::int16_t draftPrinterPort;
  char attachDirectory[92];
  std::int32_t autosaveSeconds;
  std::int32_t resendInterval;
  ProfileDate profileCreated;
  std::int16_t stayAfterReply;
  std::int16_t confirmDeleteViewer;
  std::int16_t confirmDeleteIndex;
  std::int16_t warnBlankSubject;
  std::int16_t splitReplyEditor;
  std::int16_t confirmPrintIndex;
  std::int16_t confirmExit;
  std::int16_t confirmExitWindows;
  std::int16_t hintsIndex;
  std::int16_t hintsViewer;
  std::int16_t hintDelay;
  std::int16_t warnQuestionableHeader;
  std::int16_t showNewCount;
  std::int16_t warnManyWindows;
  std::int16_t manyWindowsThreshold;
  std::int16_t reformatOutgoing;
  std::int16_t promptCounterReset;
  std::int16_t fontOverride;
  char loginPassword[31];
  std::int16_t queueUnsentAtStart;
  std::int16_t reserved;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the settings block is stored as it lies in memory");
static_assert(sizeof(PersistedSettings) == 1280);
static_assert(sizeof(ProfileDate) == 4);
static_assert(offsetof(PersistedSettings, notebookTabText) == 4);
static_assert(offsetof(PersistedSettings, replyToAddress) == 35);
static_assert(offsetof(PersistedSettings, fromAddress) == 116);
static_assert(offsetof(PersistedSettings, popUserName) == 197);
static_assert(offsetof(PersistedSettings, popPassword) == 228);
static_assert(offsetof(PersistedSettings, popHost) == 259);
static_assert(offsetof(PersistedSettings, smtpHost) == 340);
static_assert(offsetof(PersistedSettings, userDirectory) == 421);
static_assert(offsetof(PersistedSettings, localMailPath) == 552);
static_assert(offsetof(PersistedSettings, indexFileName) == 683);
static_assert(offsetof(PersistedSettings, readVia) == 844);
static_assert(offsetof(PersistedSettings, deliverVia) == 846);
static_assert(offsetof(PersistedSettings, checkInterval) == 848);
static_assert(offsetof(PersistedSettings, removeFromServer) == 852);
static_assert(offsetof(PersistedSettings, quoteOnReply) == 856);
static_assert(offsetof(PersistedSettings, sendImmediately) == 858);
static_assert(offsetof(PersistedSettings, quotePrefix) == 860);
static_assert(offsetof(PersistedSettings, saveOutgoing) == 891);
static_assert(offsetof(PersistedSettings, wrapColumn) == 893);
static_assert(offsetof(PersistedSettings, showHeadersInViewer) == 897);
static_assert(offsetof(PersistedSettings, headerInEditor) == 899);
static_assert(offsetof(PersistedSettings, autoCheck) == 901);
static_assert(offsetof(PersistedSettings, headerEditBefore) == 903);
static_assert(offsetof(PersistedSettings, headerEditAfter) == 905);
static_assert(offsetof(PersistedSettings, backgroundBeep) == 907);
static_assert(offsetof(PersistedSettings, toolbarPrintMode) == 911);
static_assert(offsetof(PersistedSettings, printScreenMode) == 913);
static_assert(offsetof(PersistedSettings, returnReceipt) == 915);
static_assert(offsetof(PersistedSettings, replyTemplate) == 917);
static_assert(offsetof(PersistedSettings, useExternalEditor) == 1009);
static_assert(offsetof(PersistedSettings, externalEditor) == 1011);
static_assert(offsetof(PersistedSettings, draftPrinterPort) == 1103);
static_assert(offsetof(PersistedSettings, attachDirectory) == 1105);
static_assert(offsetof(PersistedSettings, autosaveSeconds) == 1197);
static_assert(offsetof(PersistedSettings, resendInterval) == 1201);
static_assert(offsetof(PersistedSettings, profileCreated) == 1205);
static_assert(offsetof(PersistedSettings, stayAfterReply) == 1209);
static_assert(offsetof(PersistedSettings, confirmDeleteViewer) == 1211);
static_assert(offsetof(PersistedSettings, confirmDeleteIndex) == 1213);
static_assert(offsetof(PersistedSettings, warnBlankSubject) == 1215);
static_assert(offsetof(PersistedSettings, splitReplyEditor) == 1217);
static_assert(offsetof(PersistedSettings, confirmPrintIndex) == 1219);
static_assert(offsetof(PersistedSettings, confirmExit) == 1221);
static_assert(offsetof(PersistedSettings, confirmExitWindows) == 1223);
static_assert(offsetof(PersistedSettings, hintsIndex) == 1225);
static_assert(offsetof(PersistedSettings, hintsViewer) == 1227);
static_assert(offsetof(PersistedSettings, hintDelay) == 1229);
static_assert(offsetof(PersistedSettings, warnQuestionableHeader) == 1231);
static_assert(offsetof(PersistedSettings, showNewCount) == 1233);
static_assert(offsetof(PersistedSettings, warnManyWindows) == 1235);
static_assert(offsetof(PersistedSettings, manyWindowsThreshold) == 1237);
static_assert(offsetof(PersistedSettings, reformatOutgoing) == 1239);
static_assert(offsetof(PersistedSettings, promptCounterReset) == 1241);
static_assert(offsetof(PersistedSettings, fontOverride) == 1243);
static_assert(offsetof(PersistedSettings, loginPassword) == 1245);
static_assert(offsetof(PersistedSettings, queueUnsentAtStart) == 1276);
static_assert(offsetof(PersistedSettings, reserved) == 1278);

inline constexpr std::int32_t kSettingsVersion = 98;
inline constexpr std::size_t kSettingsBlockSize = sizeof(PersistedSettings);

// How the mail connections are protected. Kept beside the block as keys of their own (the block has
// no room), read and written with it.
struct ConnectionSettings {
  // 0 none, 1 upgrade in the conversation (STLS, STARTTLS), 2 TLS from the first byte.
  enum Security : std::int16_t { kNone = 0, kStartTls = 1, kImplicit = 2 };
  std::int16_t popSecurity = kNone;
  std::int16_t smtpSecurity = kNone;
  std::uint16_t smtpPort = 0;  // 0: the standard port of the SMTP security
  std::string smtpUser;        // empty: sending without logging in
  std::string smtpPassword;
  // Certificates the user trusts for a host although no authority vouches for them: host → SHA-256
  // fingerprint.
  std::map<std::string, std::string> trustedCertificates;

  // What a new profile starts with: protected connections on the standard ports. (A default record
  // is unprotected, like every profile written before these settings existed.)
  static ConnectionSettings Protected();
  // The SMTP port in use: the configured one, else the standard one of the security.
  std::uint16_t EffectiveSmtpPort() const;
};

// How the program takes part in the desktop beyond its own windows. Kept beside the block as keys
// of their own, like the connection settings; a profile without them gets these defaults.
struct DesktopSettings {
  std::int16_t newMailNotification = 1;  // announce new mail through the desktop's notification service
  // Passwords the profile says the keyring holds but the keyring could not give when the profile was
  // read (no keyring this session, or a locked one): bits of KeyringAccount. Saving keeps their marks,
  // so that an empty password in memory never replaces the one in the keyring.
  std::uint8_t keyringUnread = 0;
};

enum KeyringAccount : std::uint8_t { kKeyringPop = 1, kKeyringLogin = 2, kKeyringSmtp = 4 };

// The persisted part followed by what lives only for this session.
struct UserSettings : PersistedSettings {
  ConnectionSettings connection;
  DesktopSettings desktop;
  char sessionPopPassword[31];
  std::int16_t showHeadersNow;
  std::int16_t headerInEditorNow;
  std::int16_t majorTabsShown;
  std::string newMailSound;
  std::string secondSound;
  // Attachments go out as MIME parts (base64) rather than uuencoded in the text. Kept beside the
  // settings block; a profile written before it existed keeps uuencoding, a new one starts with it on.
  std::int16_t attachAsMime = 1;

  // A record with every default; `profileCreated` is the day of `now`.
  static UserSettings Defaults(std::time_t now = std::time(nullptr));

  // `wrapColumn` as its users take it: 0 means 76.
  int EffectiveWrapColumn() const { return wrapColumn == 0 ? 76 : wrapColumn; }
};

// Copies text into a fixed field, cut to fit and always NUL-terminated.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = '\0';
  for (std::size_t i = n + 1; i < N; ++i) field[i] = '\0';
}

// The text of a fixed field, up to its NUL or its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

// The password the POP3 log-in uses: the one typed at start-up if any, else the stored one.
std::string EffectivePopPassword(const UserSettings& settings);

// The inbox index path "userDirectory/indexFileName", and the outbox index beside it.
std::string InboxIndexPath(const UserSettings& settings);
std::string OutboxIndexPath(const UserSettings& settings);
// The folder list "userDirectory/folders.ndx"; empty without a user directory.
std::string FolderListPath(const UserSettings& settings);

}  // namespace shell
