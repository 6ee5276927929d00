/*
 * Covers the login and profile rules. CheckLogin matches a typed name and password against the
 * profiles listed from the working directory. LoadUserProfile switches the settings to a profile,
 * or to protected defaults for a new one. CheckNewProfile and CreateProfileDirectory refuse taken
 * or unusable names, and the startup and POP counter questions build their texts. The tests move
 * into a scratch directory with WorkingDirectory because profiles are found and created by
 * relative file names.
 */
#include <gtest/gtest.h>

#include "kit/DialogService.h"
#include "shell/LoginRules.h"
#include "shell/ProfileList.h"
#include "shell/SettingsStore.h"
#include "shell/StartupQuestions.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace shell;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

namespace {

// Saves a default settings record that differs only in user directory, login password and creation
// date. A failing ASSERT here returns only from this helper.
void WriteProfile(const std::string& file, const std::string& user, const std::string& password, ProfileDate created) {
  auto s = UserSettings::Defaults();
  SetField(s.userDirectory, user);
  SetField(s.loginPassword, password);
  s.profileCreated = created;
  ASSERT_TRUE(SaveSettings(s, file));
}

TEST(CheckLogin, ProfilesPasswordsAndTheOldDateRule) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  WriteProfile("joe.cfg", "joe", "Sesame", ProfileDate::FromYmd(2001, 5, 1));
  WriteProfile("old.cfg", "old", "newer-password", ProfileDate::FromYmd(1996, 12, 26));
  WriteProfile("edge.cfg", "edge", "pw", ProfileDate::FromYmd(1996, 12, 27));
  // An empty .cfg holds no readable settings; the last case shows it is refused as unknown instead
  // of accepting the default password "mail".
  dir.Write("empty.cfg", "");
  auto list = ReadProfileList(".");

  struct Case {
    const char* name;
    std::string user, password;
    LoginOutcome outcome;
    std::string message;
  } cases[] = {
      {"unknown user", "bob", "x", LoginOutcome::UnknownUser, "Invalid User - \"bob\" is not registered"},
      {"empty name", "", "", LoginOutcome::UnknownUser, "Invalid User - \"\" is not registered"},
      {"name in other case, password in other case", "JOE", "sesame", LoginOutcome::Accepted, ""},
      {"wrong password", "joe", "joe", LoginOutcome::WrongPassword, "Sorry, invalid password"},
      {"created on 26 Dec 1996: user name is the password", "old", "OLD", LoginOutcome::Accepted, ""},
      {"created on 26 Dec 1996: stored password refused", "old", "newer-password", LoginOutcome::WrongPassword,
       "Sorry, invalid password"},
      {"created a day later: stored password", "edge", "pw", LoginOutcome::Accepted, ""},
      {"unreadable profile never falls back to defaults", "empty", "mail", LoginOutcome::UnknownUser,
       "Invalid User - \"empty\" is not registered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = CheckLogin(list, c.user, c.password);
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.message, c.message);
  }
  EXPECT_EQ(CheckLogin(list, "JOE", "sesame").profileFile, "joe.cfg");

  // Switching to the profile takes its stored settings.
  auto settings = UserSettings::Defaults();
  // An existing profile returns its stored version, 98, and its own fields replace those in
  // memory.
  EXPECT_EQ(LoadUserProfile(settings, "JOE", "joe.cfg"), 98);
  EXPECT_EQ(FieldText(settings.userDirectory), "joe");
  EXPECT_EQ(FieldText(settings.loginPassword), "Sesame");
  EXPECT_EQ(settings.connection.popSecurity, ConnectionSettings::kNone);  // written before protection

  // A new profile starts protected, on the standard ports.
  EXPECT_EQ(LoadUserProfile(settings, "NEW", "new.cfg"), -1);
  EXPECT_EQ(settings.connection.popSecurity, ConnectionSettings::kImplicit);
  EXPECT_EQ(settings.connection.smtpSecurity, ConnectionSettings::kStartTls);
  EXPECT_EQ(settings.connection.EffectiveSmtpPort(), 587);
}

TEST(LoginAttempts, TheThirdFailureEndsTheDialog) {
  LoginAttempts attempts;
  // RecordFailure returns true only on its third call.
  EXPECT_FALSE(attempts.RecordFailure());
  EXPECT_FALSE(attempts.RecordFailure());
  EXPECT_TRUE(attempts.RecordFailure());
}

TEST(NewProfile, RegisteredAndUnusableNamesAreRefused) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  // An empty joe.cfg is enough to register the name, and "Joe" matches it despite the case.
  dir.Write("joe.cfg", "");
  auto list = ReadProfileList(".");
  EXPECT_EQ(CheckNewProfile(list, "Joe").message, "User \"Joe\" already registered");
  // Each name either climbs out of the working directory or names it or its parent. Both the check
  // and the creation refuse them, and the check's message comes from ProfileCreationFailedText.
  for (std::string bad : {"../escape", "a/b", "..", "."}) {
    auto check = CheckNewProfile(list, bad);
    EXPECT_EQ(check.outcome, LoginOutcome::InvalidName) << bad;
    EXPECT_EQ(check.message, ProfileCreationFailedText(bad));
    EXPECT_FALSE(CreateProfileDirectory(bad));
  }
  EXPECT_TRUE(CheckNewProfile(list, "ann").Accepted());
  EXPECT_TRUE(CreateProfileDirectory("ann"));
  EXPECT_FALSE(CreateProfileDirectory("ann"));  // exists already
  EXPECT_FALSE(dir.Exists("../escape"));
}

TEST(StartupQuestions, SingularAndPluralForms) {
  // The texts switch wording and pronoun between a count of one and more than one.
  auto one = UnsentMailQuestion(1);
  EXPECT_EQ(one.title, "Unsent Mail Exists");
  EXPECT_EQ(one.text, "There is 1 unsent message in the outbox.  Would you like to queue this for sending?");
  EXPECT_EQ(UnsentMailQuestion(3).text,
            "There are 3 unsent messages in the outbox.  Would you like to queue these for sending?");
  auto rec = RecoveryQuestion(1);
  EXPECT_EQ(rec.title, "Last Session Terminated Abnormally");
  EXPECT_EQ(rec.text,
            "Your last Ostrail session apparently terminated with a message editor opened. 1 temporary work file "
            "has been located.  Would you like to attempt a recovery of this work?");
  EXPECT_EQ(RecoveryQuestion(2).text,
            "Your last Ostrail session apparently terminated with some message editors opened. 2 temporary work "
            "files have been located.  Would you like to attempt a recovery of this work?");
}

TEST(DecidePopCounter, AsksWhenSetAndOtherwiseResets) {
  ScriptedDialogs dialogs;
  auto s = UserSettings::Defaults();
  dialogs.Answer(kit::MBID_OK);
  // With the prompt setting on, the user is asked. OK resets the counter to 0, and Cancel returns
  // 5, the server's count.
  EXPECT_EQ(DecidePopCounter(s, 5, 9), 0);
  dialogs.Answer(kit::MBID_CANCEL);
  EXPECT_EQ(DecidePopCounter(s, 5, 9), 5);
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Last Read Count Inconsistent with POP3 Server's");
  // With 9 passed in, the box reports the counter as 8, next to the server's 5.
  EXPECT_EQ(boxes[0].text.rfind("The POP3 Server reports that it is holding 5 messages, while the Ostrail last read "
                                "counter is set to 8.\n\nIt is suggested",
                                0),
            0u);
  // With promptCounterReset set to 0, no box is shown and the counter is reset to 0.
  s.promptCounterReset = 0;
  EXPECT_EQ(DecidePopCounter(s, 5, 9), 0);
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
}

}  // namespace
