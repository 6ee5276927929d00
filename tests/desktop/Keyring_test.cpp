/*
 * Tests where passwords go when settings are saved and loaded with a keyring: SaveSettings and
 * LoadSettings use whatever keyring SetCurrentKeyring installed, and SecretServiceKeyring keeps
 * one item per profile path and account name. When the keyring takes a password, the profile keeps
 * a 1 under the Keyring section and an empty scrambled field; with no keyring or a refusing one,
 * the password stays scrambled in the profile. UsingKeyring swaps the current keyring for a scope,
 * RefusingKeyring answers Unavailable to everything, and InProfile reads what the file itself
 * holds.
 */
#include "desktop/Keyring.h"

#include <gtest/gtest.h>

#include "kit/Profile.h"
#include "shell/SettingsStore.h"
#include "shell/UserSettings.h"
#include "support/KeyringService.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using shell::FieldText;
using shell::LoadSettings;
using shell::SaveSettings;
using shell::SetField;
using shell::UserSettings;
using testing_support::KeyringService;
using testing_support::TempDir;

// Expands to a brace-less if, so it must stand as a statement of its own.
#define NEED_KEYRING()                                                                       \
  if (!KeyringService::Shared())                                                             \
  SKIP_OR_FAIL("dbus-daemon and gnome-keyring-daemon are needed for a desktop keyring test")

// Makes `keyring` the settings' keyring for a scope.
class UsingKeyring {
 public:
  // Keeps the previous keyring and puts it back in the destructor, so nested scopes unwind in
  // order; the pointer is not owned.
  explicit UsingKeyring(PasswordKeyring* keyring) : m_was(CurrentKeyring()) { SetCurrentKeyring(keyring); }
  ~UsingKeyring() { SetCurrentKeyring(m_was); }

 private:
  PasswordKeyring* m_was;
};

// A keyring that is there but refuses everything (a locked one the user would not open).
class RefusingKeyring : public PasswordKeyring {
 public:
  KeyringResult Store(const std::string&, const std::string&, const std::string&) override {
    return KeyringResult::Unavailable;
  }
  KeyringResult Lookup(const std::string&, const std::string&, std::string&) override {
    return KeyringResult::Unavailable;
  }
  KeyringResult Remove(const std::string&, const std::string&) override { return KeyringResult::Unavailable; }
};

// The SMTP password is a string outside the block, so a value longer than a block field still has
// to come back whole.
UserSettings WithPasswords() {
  auto s = UserSettings::Defaults();
  SetField(s.popPassword, "pop s3cret");
  SetField(s.loginPassword, "login-pw");
  s.connection.smtpPassword = "an smtp password longer than a block field holds";
  return s;
}

// `when` names the step in each failure message, as the same check runs after several steps.
void ExpectPasswords(const UserSettings& s, const UserSettings& want, const char* when) {
  EXPECT_EQ(FieldText(s.popPassword), FieldText(want.popPassword)) << when;
  EXPECT_EQ(FieldText(s.loginPassword), FieldText(want.loginPassword)) << when;
  EXPECT_EQ(s.connection.smtpPassword, want.connection.smtpPassword) << when;
}

// What the profile file itself holds of the passwords, whatever the keyring holds.
struct ProfileText {
  std::string block, smtp;
  bool popMark, loginMark, smtpMark;
};
// Missing entries read as an empty string or as 0, so an absent mark counts as false.
ProfileText InProfile(const std::string& file) {
  const kit::Profile p(file);
  return {p.Read("Mail", ".").value_or(""), p.Read("Connection", "SMTPPassword").value_or(""),
          p.QueryInt("Keyring", "POP3Password").value_or(0) == 1, p.QueryInt("Keyring", "LoginPassword").value_or(0) == 1,
          p.QueryInt("Keyring", "SMTPPassword").value_or(0) == 1};
}

TEST(SecretServiceKeyring, StoresLooksUpReplacesAndRemovesEachProfilesItems) {
  NEED_KEYRING();
  SecretServiceKeyring keyring;
  std::string secret;
  EXPECT_EQ(keyring.Lookup("/d/a.cfg", "pop", secret), KeyringResult::NotFound);
  // A non-ASCII secret must round-trip byte for byte.
  ASSERT_EQ(keyring.Store("/d/a.cfg", "pop", "first ünïcode secret"), KeyringResult::Done);
  ASSERT_EQ(keyring.Store("/e/a.cfg", "pop", "another profile's"), KeyringResult::Done);
  // Items are keyed by both profile and account: the same account in another profile and another
  // account in this profile must not touch this item.
  ASSERT_EQ(keyring.Store("/d/a.cfg", "smtp", "another account's"), KeyringResult::Done);
  ASSERT_EQ(keyring.Lookup("/d/a.cfg", "pop", secret), KeyringResult::Done);
  EXPECT_EQ(secret, "first ünïcode secret");
  // Storing again under the same key replaces the secret rather than adding a second item.
  ASSERT_EQ(keyring.Store("/d/a.cfg", "pop", "second"), KeyringResult::Done);
  ASSERT_EQ(keyring.Lookup("/d/a.cfg", "pop", secret), KeyringResult::Done);
  EXPECT_EQ(secret, "second");
  ASSERT_EQ(keyring.Lookup("/e/a.cfg", "pop", secret), KeyringResult::Done);
  EXPECT_EQ(secret, "another profile's");
  EXPECT_EQ(keyring.Remove("/d/a.cfg", "pop"), KeyringResult::Done);
  EXPECT_EQ(keyring.Lookup("/d/a.cfg", "pop", secret), KeyringResult::NotFound);
  // Removing an item that is already gone still answers Done.
  EXPECT_EQ(keyring.Remove("/d/a.cfg", "pop"), KeyringResult::Done);
  EXPECT_EQ(keyring.Lookup("/d/a.cfg", "smtp", secret), KeyringResult::Done);
}

TEST(KeyringPasswords, MoveIntoTheKeyringAndOutAgainWithoutLoss) {
  NEED_KEYRING();
  TempDir dir;
  const std::string file = dir / "ann.cfg";
  const UserSettings want = WithPasswords();
  SecretServiceKeyring keyring;

  // Written without a keyring: scrambled in the profile, as always.
  {
    UsingKeyring none(nullptr);
    UserSettings s = want;
    ASSERT_TRUE(SaveSettings(s, file));
  }
  ProfileText before = InProfile(file);
  // Without a keyring the pop password is scrambled in place: byte 228 is 1 and no mark is set.
  EXPECT_EQ(before.block[228], '\x01');
  EXPECT_FALSE(before.popMark);

  // The next save with a keyring moves them in: the profile keeps marks and no password at all.
  {
    UsingKeyring using_(&keyring);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    ExpectPasswords(s, want, "read from the profile");
    ASSERT_TRUE(SaveSettings(s, file));
    // The save must leave the passwords in memory, though the profile no longer holds them.
    ExpectPasswords(s, want, "memory after the save");
  }
  ProfileText in = InProfile(file);
  EXPECT_TRUE(in.popMark && in.loginMark && in.smtpMark);
  // Byte 228 stays 1 as before, so only the zeros after it and at 1246 show the passwords have
  // left the block.
  EXPECT_EQ(in.block[228], '\x01');
  EXPECT_EQ(in.block[229], '\0');  // the scrambled form of nothing
  EXPECT_EQ(in.block[1246], '\0');
  EXPECT_EQ(in.smtp, "\x01");
  std::string secret;
  // Items are named by the absolute profile path from KeyringProfileName, not by the file name as
  // passed.
  ASSERT_EQ(keyring.Lookup(KeyringProfileName(file), "smtp", secret), KeyringResult::Done);
  EXPECT_EQ(secret, want.connection.smtpPassword);
  {
    UsingKeyring using_(&keyring);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    ExpectPasswords(s, want, "read from the keyring");
  }

  // A session without the keyring cannot read them; saving then must not forget where they are.
  {
    RefusingKeyring locked;
    UsingKeyring using_(&locked);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    // A refusing keyring yields an empty password on load, not an error.
    EXPECT_EQ(FieldText(s.popPassword), "");
    s.wrapColumn = 66;
    // This save carries a changed wrap column; the marks must survive it even though the passwords
    // could not be read.
    ASSERT_TRUE(SaveSettings(s, file));
  }
  {
    UsingKeyring using_(&keyring);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    ExpectPasswords(s, want, "after a save in a session without the keyring");
    EXPECT_EQ(int(s.wrapColumn), 66);
  }

  // A password typed in a session without the keyring goes back into the profile, and wins there.
  UserSettings changed = want;
  SetField(changed.popPassword, "typed without keyring");
  {
    UsingKeyring none(nullptr);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    SetField(s.popPassword, "typed without keyring");
    ASSERT_TRUE(SaveSettings(s, file));
  }
  // Only the password typed here loses its mark; the other two stay in the keyring.
  ProfileText out = InProfile(file);
  EXPECT_FALSE(out.popMark);
  EXPECT_TRUE(out.loginMark && out.smtpMark);
  {
    UsingKeyring using_(&keyring);
    UserSettings s = UserSettings::Defaults();
    // The pop password comes from the profile's scrambled text, and the keyring's older item does
    // not override it.
    ASSERT_EQ(LoadSettings(s, file), 98);
    ExpectPasswords(s, changed, "after moving one out");
  }

  // A password cleared while the keyring is there leaves neither a mark nor an item.
  {
    UsingKeyring using_(&keyring);
    UserSettings s = UserSettings::Defaults();
    ASSERT_EQ(LoadSettings(s, file), 98);
    s.connection.smtpPassword.clear();
    // Clearing the SMTP password must remove both its mark and its keyring item.
    ASSERT_TRUE(SaveSettings(s, file));
  }
  EXPECT_FALSE(InProfile(file).smtpMark);
  EXPECT_EQ(keyring.Lookup(KeyringProfileName(file), "smtp", secret), KeyringResult::NotFound);
}

// Needs no keyring service, since the refusing keyring is local.
TEST(KeyringPasswords, AKeyringThatRefusesLeavesTheScrambledForm) {
  TempDir dir;
  const std::string file = dir / "bob.cfg";
  RefusingKeyring locked;
  UsingKeyring using_(&locked);
  UserSettings s = WithPasswords();
  ASSERT_TRUE(SaveSettings(s, file));
  ProfileText p = InProfile(file);
  EXPECT_FALSE(p.popMark || p.loginMark || p.smtpMark);
  EXPECT_EQ(p.block[228], '\x01');
  // A non-zero byte after position 228 shows the scrambled password stayed in the block.
  EXPECT_NE(p.block[229], '\0');
  UserSettings back = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(back, file), 98);
  ExpectPasswords(back, WithPasswords(), "read back");
}

TEST(KeyringProfileName, IsAbsolute) {
  TempDir dir;
  // Relative names are resolved against the working directory this sets, and a leading "./" is
  // dropped.
  testing_support::WorkingDirectory cwd(dir.Path());
  EXPECT_EQ(KeyringProfileName("mail.cfg"), dir / "mail.cfg");
  EXPECT_EQ(KeyringProfileName("./mail.cfg"), dir / "mail.cfg");
  EXPECT_EQ(KeyringProfileName("/x/mail.cfg"), "/x/mail.cfg");
}

}  // namespace
}  // namespace desktop
