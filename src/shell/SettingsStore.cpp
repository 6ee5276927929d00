#include "shell/SettingsStore.h"

#include <algorithm>
#include <cstring>

#include "desktop/Keyring.h"
#include "kit/Profile.h"
#include "kit/Trace.h"
#include "shell/PasswordScrambler.h"
#include "shell/Session.h"

namespace shell {
namespace {

constexpr const char* kSettingsApp = "Mail";
constexpr const char* kPopCountApp = "POP3Count";
constexpr const char* kSmtpDateApp = "SMTPDate";
constexpr const char* kKey = ".";
constexpr const char* kConnectionApp = "Connection";
constexpr const char* kTrustApp = "TrustedCertificates";
constexpr const char* kDesktopApp = "Desktop";
// Marks of the passwords the desktop's keyring holds: the profile keeps none of their text.
constexpr const char* kKeyringApp = "Keyring";
constexpr const char* kMimeApp = "MIME";

std::int16_t SecurityValue(std::optional<std::int32_t> stored) {
  return stored && *stored >= ConnectionSettings::kNone && *stored <= ConnectionSettings::kImplicit
             ? static_cast<std::int16_t>(*stored)
             : std::int16_t{ConnectionSettings::kNone};
}

// A profile written before these keys existed has none of them: its connections stay as they were
// (unprotected, the SMTP service's port, no log-in).
// A text value as far as its first NUL (a profile written elsewhere may store one at the end).
std::string Text(std::optional<std::string> value) {
  if (!value) return {};
  return value->substr(0, value->find('\0'));
}

ConnectionSettings LoadConnection(const kit::Profile& profile) {
  ConnectionSettings c;
  c.popSecurity = SecurityValue(profile.QueryInt(kConnectionApp, "POP3Security"));
  c.smtpSecurity = SecurityValue(profile.QueryInt(kConnectionApp, "SMTPSecurity"));
  const std::int32_t port = profile.QueryInt(kConnectionApp, "SMTPPort").value_or(0);
  c.smtpPort = port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
  c.smtpUser = Text(profile.Read(kConnectionApp, "SMTPUser"));
  c.smtpPassword = UnscrambledText(profile.Read(kConnectionApp, "SMTPPassword").value_or(""), kSmtpPasswordMask);
  for (const auto& app : profile.Applications()) {
    if (app.name != kTrustApp) continue;
    for (const auto& key : app.keys) c.trustedCertificates[key.name] = Text(key.value);
  }
  return c;
}

void SaveConnection(kit::Profile::Changes& changes, const ConnectionSettings& c) {
  changes.WriteInt(kConnectionApp, "POP3Security", c.popSecurity)
      .WriteInt(kConnectionApp, "SMTPSecurity", c.smtpSecurity)
      .WriteInt(kConnectionApp, "SMTPPort", c.smtpPort)
      .Write(kConnectionApp, "SMTPUser", c.smtpUser)
      .Write(kConnectionApp, "SMTPPassword", ScrambledText(c.smtpPassword, kSmtpPasswordMask))
      .DeleteApplication(kTrustApp);
  for (const auto& [host, fingerprint] : c.trustedCertificates) changes.Write(kTrustApp, host, fingerprint);
}

DesktopSettings LoadDesktop(const kit::Profile& profile) {
  DesktopSettings d;
  if (auto notify = profile.QueryInt(kDesktopApp, "NewMailNotification")) d.newMailNotification = *notify != 0;
  return d;
}

void SaveDesktop(kit::Profile::Changes& changes, const DesktopSettings& d) {
  changes.WriteInt(kDesktopApp, "NewMailNotification", d.newMailNotification != 0);
}

// One password the keyring may hold, reached in the record.
struct KeyringSlot {
  KeyringAccount bit;
  const char* account;  // the item's name in the keyring
  const char* mark;     // the key of its mark in the profile
  std::string (*get)(const UserSettings&);
  void (*set)(UserSettings&, const std::string&);
};

const KeyringSlot kKeyringSlots[] = {
    {kKeyringPop, "pop", "POP3Password", [](const UserSettings& s) { return FieldText(s.popPassword); },
     [](UserSettings& s, const std::string& v) { SetField(s.popPassword, v); }},
    {kKeyringLogin, "login", "LoginPassword", [](const UserSettings& s) { return FieldText(s.loginPassword); },
     [](UserSettings& s, const std::string& v) { SetField(s.loginPassword, v); }},
    {kKeyringSmtp, "smtp", "SMTPPassword", [](const UserSettings& s) { return s.connection.smtpPassword; },
     [](UserSettings& s, const std::string& v) { s.connection.smtpPassword = v; }},
};

bool Marked(const kit::Profile& profile, const KeyringSlot& slot) {
  return profile.QueryInt(kKeyringApp, slot.mark).value_or(0) == 1;
}

// Fills the passwords whose marks say the keyring holds them. One the keyring cannot give keeps what
// the profile has (text left by a save that was cut short, else nothing) and, when that is nothing,
// is noted, so that a save keeps its mark.
void LoadKeyringPasswords(const kit::Profile& profile, const std::string& profileFile, UserSettings& settings) {
  settings.desktop.keyringUnread = 0;
  desktop::PasswordKeyring* keyring = desktop::CurrentKeyring();
  const std::string name = desktop::KeyringProfileName(profileFile);
  for (const KeyringSlot& slot : kKeyringSlots) {
    if (!Marked(profile, slot)) continue;
    std::string secret;
    if (keyring && keyring->Lookup(name, slot.account, secret) == desktop::KeyringResult::Done)
      slot.set(settings, secret);
    else if (slot.get(settings).empty())
      settings.desktop.keyringUnread |= slot.bit;
  }
}

// Decides where each password goes before anything is written: into the keyring when it takes it
// (the profile then holds the mark and no text), else into the profile's scrambled form. Returns
// the record to write, with the passwords the keyring holds emptied, and the marks to set.
struct KeyringPlan {
  UserSettings stored;
  std::uint8_t marks = 0;
  std::uint8_t removals = 0;  // items to delete from the keyring once the profile no longer names them
};

KeyringPlan PlanKeyringPasswords(const kit::Profile& profile, const std::string& profileFile,
                                 const UserSettings& settings) {
  KeyringPlan plan{settings};
  desktop::PasswordKeyring* keyring = desktop::CurrentKeyring();
  const std::string name = desktop::KeyringProfileName(profileFile);
  for (const KeyringSlot& slot : kKeyringSlots) {
    const std::string secret = slot.get(settings);
    const bool marked = Marked(profile, slot);
    if (secret.empty()) {
      // A password the keyring could not give this session is still there: keep pointing at it.
      if (marked && (settings.desktop.keyringUnread & slot.bit)) plan.marks |= slot.bit;
      else if (marked && keyring) plan.removals |= slot.bit;
      continue;
    }
    if (keyring && keyring->Store(name, slot.account, secret) == desktop::KeyringResult::Done) {
      plan.marks |= slot.bit;
      slot.set(plan.stored, "");
    }
  }
  return plan;
}

template <std::size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

// A block from another system may lack a NUL in a text field; never read past a field.
void TerminateTextFields(PersistedSettings& s) {
  Terminate(s.notebookTabText), Terminate(s.replyToAddress), Terminate(s.fromAddress);
  Terminate(s.popUserName), Terminate(s.popPassword), Terminate(s.popHost), Terminate(s.smtpHost);
  Terminate(s.userDirectory), Terminate(s.localMailPath), Terminate(s.indexFileName);
  Terminate(s.quotePrefix), Terminate(s.replyTemplate), Terminate(s.externalEditor);
  Terminate(s.attachDirectory), Terminate(s.loginPassword);
}

}  // namespace

int LoadSettings(UserSettings& settings, const std::string& profileFile) {
  kit::Profile profile(profileFile);
  auto block = profile.Read(kSettingsApp, kKey);
  if (!block || block->empty()) return -1;
  PersistedSettings& persisted = settings;
  std::memcpy(&persisted, block->data(), std::min(block->size(), sizeof persisted));
  // Unscramble before cutting: a scrambled field is one byte longer than its text.
  UnscramblePassword(settings.popPassword, sizeof settings.popPassword, kPopPasswordMask);
  UnscramblePassword(settings.loginPassword, sizeof settings.loginPassword, kLoginPasswordMask);
  TerminateTextFields(persisted);
  settings.showHeadersNow = settings.showHeadersInViewer;
  settings.headerInEditorNow = settings.headerInEditor;
  if (settings.version < kSettingsVersion) std::memset(settings.localMailPath, 0, sizeof settings.localMailPath);
  settings.connection = LoadConnection(profile);
  settings.desktop = LoadDesktop(profile);
  LoadKeyringPasswords(profile, profileFile, settings);
  settings.attachAsMime = profile.QueryInt(kMimeApp, "AttachAsMime").value_or(0) != 0 ? 1 : 0;
  TraceLine("LoadSettings: %s version %d\n", profileFile.c_str(), int(settings.version));
  return settings.version;
}

bool SaveSettings(UserSettings& settings, const std::string& profileFile) {
  settings.version = kSettingsVersion;
  kit::Profile profile(profileFile);
  // The keyring takes its passwords first; then the profile changes in one rewrite, marks and record
  // together. A crash leaves the old profile (whose marks and texts still lead to every password) or
  // the new one, and a check that writes its counter meanwhile keeps it.
  const KeyringPlan plan = PlanKeyringPasswords(profile, profileFile, settings);
  kit::Profile::Changes changes;
  for (const KeyringSlot& slot : kKeyringSlots) {
    if (plan.marks & slot.bit)
      changes.WriteInt(kKeyringApp, slot.mark, 1);
    else
      changes.DeleteKey(kKeyringApp, slot.mark);
  }
  // Scramble a copy, so that other threads reading the record never see scrambled passwords.
  PersistedSettings stored = plan.stored;
  ScramblePassword(stored.popPassword, sizeof stored.popPassword, kPopPasswordMask);
  ScramblePassword(stored.loginPassword, sizeof stored.loginPassword, kLoginPasswordMask);
  changes.Write(kSettingsApp, kKey, std::string_view(reinterpret_cast<const char*>(&stored), sizeof stored));
  SaveConnection(changes, plan.stored.connection);
  SaveDesktop(changes, settings.desktop);
  changes.WriteInt(kMimeApp, "AttachAsMime", plan.stored.attachAsMime);
  const bool ok = profile.Apply(changes);
  if (ok && plan.removals) {
    const std::string name = desktop::KeyringProfileName(profileFile);
    for (const KeyringSlot& slot : kKeyringSlots)
      if (plan.removals & slot.bit) desktop::CurrentKeyring()->Remove(name, slot.account);
  }
  TraceLine("SaveSettings: %s %s\n", profileFile.c_str(), ok ? "written" : "FAILED");
  return ok;
}

bool AdoptCertificatePin(const CertificatePin& pin) {
  if (pin.host.empty() || pin.fingerprint.empty() || pin.profileFile.empty()) return false;
  // Only this key: the rest of the profile may hold an edit the user has not saved.
  const bool ok = kit::Profile(pin.profileFile).Write(kTrustApp, pin.host, pin.fingerprint);
  TraceLine("Certificate of %s trusted in %s: %s\n", pin.host.c_str(), pin.profileFile.c_str(), ok ? "written" : "FAILED");
  if (pin.profileFile == CurrentOptions().userProfileFile) {
    CurrentSettings().connection.trustedCertificates[pin.host] = pin.fingerprint;
    PublishSettings();
  }
  return ok;
}

std::int32_t ReadPopCounter(const std::string& profileFile) {
  return kit::Profile(profileFile).QueryInt(kPopCountApp, kKey).value_or(0);
}

bool WritePopCounter(const std::string& profileFile, std::int32_t count) {
  return kit::Profile(profileFile).WriteInt(kPopCountApp, kKey, count);
}

std::optional<SmtpDate> ReadSmtpDate(const std::string& profileFile) {
  auto value = kit::Profile(profileFile).Read(kSmtpDateApp, kKey);
  if (!value || value->size() < sizeof(SmtpDate)) return std::nullopt;
  SmtpDate stamp;
  std::memcpy(stamp.data(), value->data(), stamp.size());
  return stamp;
}

bool WriteSmtpDate(const std::string& profileFile, const SmtpDate& stamp) {
  return kit::Profile(profileFile)
      .Write(kSmtpDateApp, kKey, std::string_view(reinterpret_cast<const char*>(stamp.data()), stamp.size()));
}

}  // namespace shell
