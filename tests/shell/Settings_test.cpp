/*
 * Checks how user settings are kept in a profile file. The main record is one 1280-byte block
 * under "Mail" and "." with its passwords scrambled in place. Connection and desktop options sit
 * in keys of their own, and the POP counter and SMTP date use separate keys. LoadSettings copies a
 * block over the settings in memory, up to the block's length, and returns its version, or -1 when
 * nothing is stored. The helpers read raw fields at fixed offsets so that the layout itself is
 * checked.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kit/Profile.h"
#include "shell/PasswordScrambler.h"
#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/TempDir.h"

using namespace shell;
using testing_support::TempDir;

namespace {

// memcpy reads a field at any offset without relying on alignment; the value comes out in the
// machine's byte order.
std::int32_t I32(const std::string& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::int16_t I16(const std::string& b, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
// Reads up to the first NUL after the offset, which is where the block's text fields end.
std::string Text(const std::string& b, std::size_t at) { return std::string(b.c_str() + at); }

TEST(UserSettings, DefaultsAreThoseOfANewProfile) {
  auto s = UserSettings::Defaults(0);
  EXPECT_EQ(int(s.version), 98);
  EXPECT_EQ(FieldText(s.notebookTabText), "Mail");
  EXPECT_EQ(FieldText(s.userDirectory), "mail");
  EXPECT_EQ(FieldText(s.loginPassword), "mail");
  EXPECT_EQ(FieldText(s.indexFileName), "ostr.ndx");
  EXPECT_EQ(FieldText(s.quotePrefix), ">");
  EXPECT_EQ(int(s.readVia), 1);
  EXPECT_EQ(int(s.checkInterval), 2);
  EXPECT_EQ(int(s.wrapColumn), 74);
  EXPECT_EQ(int(s.manyWindowsThreshold), 3);
  EXPECT_EQ(int(s.reserved), 1);
  EXPECT_EQ(s.newMailSound, "newmail1.wav");
  // The directory and file name are joined with a slash, which is left out when the directory is
  // empty or already ends with one.
  EXPECT_EQ(InboxIndexPath(s), "mail/ostr.ndx");
  EXPECT_EQ(OutboxIndexPath(s), "mail/ostr.out");
  SetField(s.userDirectory, "");
  EXPECT_EQ(InboxIndexPath(s), "ostr.ndx");
  SetField(s.userDirectory, "joe/");
  EXPECT_EQ(InboxIndexPath(s), "joe/ostr.ndx");
  SetField(s.userDirectory, "mail");
  // A wrap column of 0 means the built-in 76.
  s.wrapColumn = 0;
  EXPECT_EQ(s.EffectiveWrapColumn(), 76);
  EXPECT_EQ(s.profileCreated.Year(), 1970);
  // Profile dates count days from the start of 1970, so the day after it is day 1.
  EXPECT_EQ(ProfileDate::FromYmd(1970, 1, 2).DayNumber(), 1);
}

TEST(SettingsStore, SavedBlockIsExactlyTheRecordWithScrambledPasswords) {
  TempDir dir;
  std::string file = dir / "mail.cfg";
  auto s = UserSettings::Defaults();
  SetField(s.popPassword, "Pop-Secret");
  SetField(s.loginPassword, "");
  SetField(s.fromAddress, "ann@example.net");
  SetField(s.smtpHost, "smtp.example.net");
  s.wrapColumn = 70;
  s.hintDelay = 7;
  s.queueUnsentAtStart = 1;
  ASSERT_TRUE(SaveSettings(s, file));
  EXPECT_EQ(FieldText(s.popPassword), "Pop-Secret");  // memory stays plain

  auto block = kit::Profile(file).Read("Mail", ".");
  ASSERT_TRUE(block);
  ASSERT_EQ(block->size(), 1280u);
  EXPECT_EQ(I32(*block, 0), 98);
  EXPECT_EQ(Text(*block, 4), "Mail");
  EXPECT_EQ(Text(*block, 116), "ann@example.net");
  EXPECT_EQ(Text(*block, 340), "smtp.example.net");
  EXPECT_EQ(Text(*block, 421), "mail");
  EXPECT_EQ(Text(*block, 683), "ostr.ndx");
  EXPECT_EQ(I16(*block, 844), 1);
  EXPECT_EQ(I32(*block, 848), 2);
  EXPECT_EQ(Text(*block, 860), ">");
  EXPECT_EQ(I32(*block, 893), 70);
  EXPECT_EQ(Text(*block, 917), "default.tf");
  EXPECT_EQ(I32(*block, 1201), 5);
  EXPECT_EQ(I16(*block, 1229), 7);
  EXPECT_EQ(I16(*block, 1276), 1);
  EXPECT_EQ(I16(*block, 1278), 1);
  // Scrambled: marker, no plain text; the empty password is the marker alone.
  EXPECT_EQ((*block)[228], '\x01');
  EXPECT_EQ(block->find("Pop-Secret"), std::string::npos);
  EXPECT_EQ(Text(*block, 228).size(), 11u);
  EXPECT_EQ((*block)[1245], '\x01');
  EXPECT_EQ((*block)[1246], '\0');

  auto back = UserSettings::Defaults();
  // Loading unscrambles both passwords and returns the stored version.
  EXPECT_EQ(LoadSettings(back, file), 98);
  EXPECT_EQ(FieldText(back.popPassword), "Pop-Secret");
  EXPECT_EQ(FieldText(back.loginPassword), "");
  EXPECT_EQ(int(back.wrapColumn), 70);
}

TEST(SettingsStore, ReadsPlainPasswordsOldVersionsShortBlocksAndNothing) {
  TempDir dir;
  std::string file = dir / "old.cfg";
  auto s = UserSettings::Defaults();
  PersistedSettings raw = s;
  // A version 97 block with passwords written as plain text, without the marker, is read back as
  // it is.
  raw.version = 97;
  SetField(raw.popPassword, "plain");
  SetField(raw.loginPassword, "Login");
  SetField(raw.localMailPath, "/var/mail/x");
  raw.showHeadersInViewer = 1;
  kit::Profile(file).Write("Mail", ".", std::string_view(reinterpret_cast<const char*>(&raw), sizeof raw));

  auto back = UserSettings::Defaults();
  EXPECT_EQ(LoadSettings(back, file), 97);
  EXPECT_EQ(FieldText(back.popPassword), "plain");
  EXPECT_EQ(FieldText(back.loginPassword), "Login");
  // localMailPath comes back empty, and the stored viewer headers flag lands in showHeadersNow.
  EXPECT_EQ(FieldText(back.localMailPath), "");
  EXPECT_EQ(int(back.showHeadersNow), 1);

  // A shorter block fills only its own length.
  std::string shortFile = dir / "short.cfg";
  PersistedSettings part = s;
  part.version = 98;
  SetField(part.notebookTabText, "Work");
  // Only the first 100 bytes are stored. Fields inside them, such as the tab text at offset 4, are
  // taken over, while smtpHost at 340 keeps its value in memory.
  kit::Profile(shortFile).Write("Mail", ".", std::string_view(reinterpret_cast<const char*>(&part), 100));
  auto mixed = UserSettings::Defaults();
  SetField(mixed.smtpHost, "kept.example.net");
  EXPECT_EQ(LoadSettings(mixed, shortFile), 98);
  EXPECT_EQ(FieldText(mixed.notebookTabText), "Work");
  EXPECT_EQ(FieldText(mixed.smtpHost), "kept.example.net");

  auto untouched = UserSettings::Defaults();
  SetField(untouched.popHost, "x");
  // A missing file returns -1 and changes nothing.
  EXPECT_EQ(LoadSettings(untouched, dir / "missing.cfg"), -1);
  EXPECT_EQ(FieldText(untouched.popHost), "x");
}

TEST(SettingsStore, ConnectionSettingsLiveInKeysOfTheirOwn) {
  TempDir dir;
  const std::string file = dir / "secure.cfg";
  auto s = UserSettings::Defaults();
  s.connection = ConnectionSettings::Protected();
  s.connection.smtpPort = 465;
  s.connection.smtpSecurity = ConnectionSettings::kImplicit;
  s.connection.smtpUser = "ann@example.net";
  // Longer than a block field holds, and with the bytes the scrambling marks.
  s.connection.smtpPassword = "a very long app password, 40 characters";
  s.connection.trustedCertificates["mail.example.net"] = "AB:CD:EF";
  s.desktop.newMailNotification = 0;
  ASSERT_TRUE(SaveSettings(s, file));

  const kit::Profile profile(file);
  // The block stays 1280 bytes even with the extra keys.
  ASSERT_EQ(profile.Read("Mail", ".")->size(), 1280u);
  const auto stored = profile.Read("Connection", "SMTPPassword");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0], '\x01');
  EXPECT_EQ(stored->find("app password"), std::string::npos);

  auto back = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(back, file), 98);
  EXPECT_EQ(back.connection.popSecurity, ConnectionSettings::kImplicit);
  EXPECT_EQ(back.connection.smtpSecurity, ConnectionSettings::kImplicit);
  EXPECT_EQ(back.connection.smtpPort, 465);
  EXPECT_EQ(back.connection.smtpUser, "ann@example.net");
  EXPECT_EQ(back.connection.smtpPassword, s.connection.smtpPassword);
  EXPECT_EQ(back.connection.trustedCertificates, s.connection.trustedCertificates);
  EXPECT_EQ(back.desktop.newMailNotification, 0);

  // A trust taken back is gone from the file too.
  back.connection.trustedCertificates.clear();
  ASSERT_TRUE(SaveSettings(back, file));
  auto again = UserSettings::Defaults();
  LoadSettings(again, file);
  EXPECT_TRUE(again.connection.trustedCertificates.empty());
}

TEST(SettingsStore, AProfileFromBeforeKeepsItsUnprotectedConnections) {
  TempDir dir;
  const std::string file = dir / "old.cfg";
  PersistedSettings raw = UserSettings::Defaults();
  kit::Profile(file).Write("Mail", ".", std::string_view(reinterpret_cast<const char*>(&raw), sizeof raw));
  auto back = UserSettings::Defaults();
  // Without Connection keys, the load replaces whatever was in memory with unprotected settings on
  // port 25 and turns new-mail notification on.
  back.connection = ConnectionSettings::Protected();  // whatever came before the load
  back.desktop.newMailNotification = 0;
  ASSERT_EQ(LoadSettings(back, file), 98);
  EXPECT_EQ(back.desktop.newMailNotification, 1);  // new mail is announced unless switched off
  EXPECT_EQ(back.connection.popSecurity, ConnectionSettings::kNone);
  EXPECT_EQ(back.connection.smtpSecurity, ConnectionSettings::kNone);
  EXPECT_EQ(back.connection.EffectiveSmtpPort(), 25);
  EXPECT_TRUE(back.connection.smtpUser.empty());

  // Stored values out of range read as unprotected rather than as something undefined.
  kit::Profile(file).WriteInt("Connection", "POP3Security", 7);
  kit::Profile(file).WriteInt("Connection", "SMTPPort", 70000);
  LoadSettings(back, file);
  EXPECT_EQ(back.connection.popSecurity, ConnectionSettings::kNone);
  EXPECT_EQ(back.connection.EffectiveSmtpPort(), 25);
}

TEST(SettingsStore, AttachmentsAsMimeStartOnForNewProfilesOnly) {
  TempDir dir;
  // New profiles send attachments as MIME, but a profile stored without the setting reads 0.
  EXPECT_EQ(UserSettings::Defaults().attachAsMime, 1);
  // A profile written before the setting existed keeps uuencoding its attachments.
  const std::string file = dir / "old.cfg";
  PersistedSettings raw = UserSettings::Defaults();
  kit::Profile(file).Write("Mail", ".", std::string_view(reinterpret_cast<const char*>(&raw), sizeof raw));
  auto back = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(back, file), 98);
  EXPECT_EQ(back.attachAsMime, 0);
  // Chosen and saved, it is read back either way.
  for (std::int16_t chosen : {1, 0}) {
    back.attachAsMime = chosen;
    ASSERT_TRUE(SaveSettings(back, file));
    auto again = UserSettings::Defaults();
    LoadSettings(again, file);
    EXPECT_EQ(again.attachAsMime, chosen);
  }
}

TEST(PasswordScrambler, KeepsAtMost29CharactersAndRoundTripsAnyByte) {
  // The marker takes byte 0 and only 29 characters survive a round trip, so 30 b's come back as
  // 29.
  char field[31];
  std::string longest(29, 'a');
  for (auto text : {std::string("x"), std::string("mixed \xC3\xA9 ~!"), longest, std::string(30, 'b')}) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 30));
    ScramblePassword(field, sizeof field, kPopPasswordMask);
    EXPECT_EQ(field[0], '\x01');
    UnscramblePassword(field, sizeof field, kPopPasswordMask);
    EXPECT_EQ(std::string(field), text.substr(0, 29));
  }
}

TEST(SettingsStore, CountersLiveBesideTheSettings) {
  TempDir dir;
  std::string file = dir / "joe.cfg";
  // A file without a counter reads 0, and one without an SMTP date reads as empty.
  EXPECT_EQ(ReadPopCounter(file), 0);
  EXPECT_TRUE(WritePopCounter(file, 42));
  EXPECT_FALSE(ReadSmtpDate(file));
  SmtpDate stamp{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(WriteSmtpDate(file, stamp));
  auto s = UserSettings::Defaults();
  // Saving the settings afterwards leaves the counter and date alone; the counter sits in 4 bytes
  // under its own POP3Count section.
  EXPECT_TRUE(SaveSettings(s, file));
  EXPECT_EQ(ReadPopCounter(file), 42);
  EXPECT_EQ(ReadSmtpDate(file), stamp);
  EXPECT_EQ(kit::Profile(file).QuerySize("POP3Count", "."), 4u);
}

TEST(EffectivePopPassword, PrefersTheOneTypedThisSession) {
  auto s = UserSettings::Defaults();
  SetField(s.popPassword, "stored");
  // A password typed this session, when it is set, wins over the stored one.
  EXPECT_EQ(EffectivePopPassword(s), "stored");
  SetField(s.sessionPopPassword, "typed");
  EXPECT_EQ(EffectivePopPassword(s), "typed");
}

}  // namespace
