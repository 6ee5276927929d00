/*
 * Exercises the log-in, new-profile, password, counter, about and header dialogs, both on their
 * own and through the main mail window's commands. A fixture resets the global settings and
 * startup options and runs each test in a temporary working directory. ScriptedDialogs records
 * message boxes so answers can be queued and titles checked. Tests that open the window wait for
 * its initial run before sending commands, and they script each modal dialog with WhenModal before
 * the call that shows it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>

#include "controls/ui/HintBubble.h"
#include "dialogs/ui/InfoForms.h"
#include "dialogs/ui/HeaderTextForm.h"
#include "dialogs/ui/LoginForm.h"
#include "dialogs/ui/PasswordForm.h"
#include "dialogs/ui/PopCountForm.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "dialogs/ui/SettingsPage.h"
#include "shell/ProfileList.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/ui/MailWin.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace dialogs::ui;
using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WorkingDirectory;

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  // Settings and options are process-wide, so each test starts from defaults rather than from the
  // previous test's user.
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // The user directory is the file name minus its four-character extension; for example, joe.cfg
  // gives joe.
  void WriteUser(const std::string& file, const std::string& password, const char* popHost) {
    auto s = UserSettings::Defaults();
    SetField(s.userDirectory, file.substr(0, file.size() - 4));
    SetField(s.loginPassword, password);
    SetField(s.popHost, popHost);
    SetField(s.popPassword, "x");
    s.autoCheck = 0;  // the window's retrieval thread reaches for no server
    ASSERT_TRUE(SaveSettings(s, file));
  }
  // Controls are found by their numeric id within the given dialog.
  static void Type(QWidget* dialog, int id, const QString& text) { Control<QLineEdit>(dialog, id)->setText(text); }
  static void Press(QWidget* dialog, int id) { Control<QPushButton>(dialog, id)->click(); }
  TempDir dir;
  // Members are built in declaration order, so the temporary directory exists before the working
  // directory moves into it. It is restored before the directory is removed.
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
};

TEST_F(DialogsTest, ThreeFailedLogInsCloseTheDialogWithAnEmptyUserName) {
  WriteUser("joe.cfg", "Sesame", "pop");
  LoginForm form(nullptr, LoginForm::Mode::LogIn, ReadProfileList("."));
  EXPECT_EQ(Control<QLineEdit>(&form, 1701)->maxLength(), 10);
  EXPECT_EQ(Control<QLineEdit>(&form, 1702)->maxLength(), 22);
  EXPECT_EQ(Control<QLineEdit>(&form, 1702)->echoMode(), QLineEdit::Password);
  std::vector<QString> lines;
  WhenModal([&](QWidget* d) {
    // An unknown name fails first, then a known name with a wrong password. The third press
    // repeats that failure without retyping.
    Type(d, 1701, "nobody");
    Press(d, 1);
    lines.push_back(form.MessageLine());
    Type(d, 1701, "joe");
    Type(d, 1702, "wrong");
    Press(d, 1);
    lines.push_back(form.MessageLine());
    EXPECT_TRUE(d->isVisible());  // still open after two failures
    Press(d, 1);
  });
  // The third failure rejects the dialog, clears the user name and shows exactly one error box.
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  EXPECT_EQ(lines, (std::vector<QString>{"Invalid User - \"nobody\" is not registered", "Sorry, invalid password"}));
  EXPECT_EQ(form.UserName(), "");
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Error");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Maximum retries exceeded");
}

TEST_F(DialogsTest, AUserNameInAnotherLetterCaseLogsInAsTheRegisteredUser) {
  WriteUser("joe.cfg", "Sesame", "pop.joe");
  auto defaults = UserSettings::Defaults();
  SetField(defaults.popHost, "pop.default");
  SetField(defaults.popPassword, "x");
  defaults.autoCheck = 0;
  ASSERT_TRUE(SaveSettings(defaults, "mail.cfg"));
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // Commands are sent only after the initial run has finished.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  WhenModal([&](QWidget* d) {
    // Both the name and the password differ in case from the stored joe and Sesame, yet the log-in
    // succeeds.
    Type(d, 1701, "JOE");
    Type(d, 1702, "sesame");
    Press(d, 1);
  });
  window.OnCommand(716);
  // The test pumps events until the current user reads joe, the registered spelling rather than
  // the typed one.
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.CurrentUser() == "joe"; }));
  EXPECT_EQ(CurrentOptions().userProfileFile, "joe.cfg");
  EXPECT_EQ(FieldText(CurrentSettings().popHost), "pop.joe");
  EXPECT_EQ(FieldText(CurrentSettings().userDirectory), "joe");
  EXPECT_TRUE(automaticWork);

  // Log-out from the menu asks first, then goes back to a default record.
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(717);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.CurrentUser().empty(); }));
  EXPECT_EQ(dialogs.Boxes().back().title, "Ostrail Logout");
  EXPECT_EQ(FieldText(CurrentSettings().popHost), "");
  EXPECT_EQ(FieldText(CurrentSettings().userDirectory), "mail");
}

TEST_F(DialogsTest, ANewProfileGetsItsDirectoryAndIsWrittenWhenTheNotebookIsSaved) {
  WriteUser("joe.cfg", "Sesame", "pop.joe");
  WriteUser("mail.cfg", "", "pop");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  std::vector<QString> lines;
  // Reusing joe in capitals is refused with a message on label 1703 and keeps the dialog open; the
  // second attempt registers ann.
  WhenModal([&](QWidget* d) {
    Type(d, 1701, "JOE");
    Press(d, 1);
    lines.push_back(Control<QLabel>(d, 1703)->text());
    Type(d, 1701, "ann");
    Type(d, 1702, "secret");
    Press(d, 1);
  });
  window.OnCommand(718);
  EXPECT_EQ(lines, (std::vector<QString>{"User \"JOE\" already registered"}));
  ASSERT_NE(window.SettingsWindow(), nullptr);
  // The user directory is made at once, but ann.cfg is written only when the notebook is closed.
  EXPECT_TRUE(dir.Exists("ann"));
  EXPECT_EQ(CurrentOptions().userProfileFile, "ann.cfg");
  EXPECT_FALSE(dir.Exists("ann.cfg"));
  // The value typed into field 2084 on page 0 is what the saved profile stores as popHost below.
  Control<QLineEdit>(window.SettingsWindow()->Page(0), 2084)->setText("pop.ann");
  window.SettingsWindow()->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  auto stored = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(stored, "ann.cfg"), 98);
  EXPECT_EQ(FieldText(stored.popHost), "pop.ann");
  EXPECT_EQ(FieldText(stored.loginPassword), "secret");
  EXPECT_EQ(FieldText(stored.userDirectory), "ann");

  // A name whose directory is taken already leaves the program logged out with defaults.
  dir.Write("bob/keep", "");
  WhenModal([&](QWidget* d) {
    Type(d, 1701, "bob");
    Press(d, 1);
  });
  window.OnCommand(718);
  EXPECT_EQ(dialogs.Boxes().back().title, "New User Profile Creation Failed");
  EXPECT_EQ(window.SettingsWindow(), nullptr);
  EXPECT_TRUE(window.CurrentUser().empty());
  EXPECT_EQ(FieldText(CurrentSettings().userDirectory), "mail");
}

TEST_F(DialogsTest, PasswordAndCounterDialogs) {
  auto& s = CurrentSettings();
  PasswordForm password(nullptr, s);
  WhenModal([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "POP3 Server Logon - User Password Entry");
    Type(d, 2081, "typed-secret");
    Press(d, 1);
  });
  EXPECT_EQ(password.exec(), QDialog::Accepted);
  EXPECT_EQ(FieldText(s.sessionPopPassword), "typed-secret");
  EXPECT_EQ(EffectivePopPassword(s), "typed-secret");

  PopCountForm count(nullptr, 17);
  auto* entry = Control<QLineEdit>(&count, 754);
  EXPECT_EQ(entry->text(), "17");
  int pos = 0;
  QString letters = "12a3", tenDigits = "1234567890", eleven = "12345678901";
  // The validator allows digits only, up to ten of them; a letter or an eleventh digit makes the
  // input Invalid.
  EXPECT_EQ(entry->validator()->validate(letters, pos), QValidator::Invalid);
  EXPECT_EQ(entry->validator()->validate(tenDigits, pos), QValidator::Acceptable);
  EXPECT_EQ(entry->maxLength(), 10);
  EXPECT_EQ(entry->validator()->validate(eleven, pos), QValidator::Invalid);
  WhenModal([&](QWidget* d) {
    Type(d, 754, "9999999999");  // ten digits, beyond the counter
    Press(d, 1);
    // A value beyond the counter keeps the dialog open and sounds the one alarm counted below; 0
    // is then accepted.
    EXPECT_TRUE(d->isVisible());
    Type(d, 754, "0");
    Press(d, 1);
  });
  EXPECT_EQ(count.exec(), QDialog::Accepted);
  EXPECT_EQ(count.Counter(), 0);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
}

TEST_F(DialogsTest, ResetCounterFromTheMenuWritesTheProfile) {
  WriteUser("mail.cfg", "", "pop");
  // The menu's counter dialog opens with the value read from mail.cfg, and accepting it writes the
  // new value back.
  ASSERT_TRUE(WritePopCounter("mail.cfg", 40));
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  WhenModal([&](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, 754)->text(), "40");
    Type(d, 754, "5");
    Press(d, 1);
  });
  window.OnCommand(1031);
  EXPECT_EQ(ReadPopCounter("mail.cfg"), 5);
}

TEST_F(DialogsTest, AboutHeaderAndWorkingWindows) {
  AboutForm menu(nullptr, AboutForm::Opened::FromMenu);
  menu.show();
  // The escape hint shows only when the form is opened from the menu, not at start-up.
  EXPECT_TRUE(menu.EscapeHint()->isVisible());
  EXPECT_EQ(menu.EscapeHint()->text(), "[ESC to exit]");
  AboutForm startup(nullptr, AboutForm::Opened::AtStartUp);
  startup.show();
  EXPECT_FALSE(startup.EscapeHint()->isVisible());

  HeaderTextForm header(nullptr, "From: a@b\nSubject: hi\n");
  EXPECT_EQ(header.PlacementName(), "HeaderText");
  EXPECT_EQ(header.Text()->toPlainText(), "From: a@b\nSubject: hi\n");
  header.resize(500, 400);
  header.show();
  QApplication::processEvents();
  // After a resize, the text fills most of the window's width while staying clear of its bottom
  // edge.
  EXPECT_LT(header.Text()->geometry().bottom(), 400 - 20);
  EXPECT_GT(header.Text()->width(), 300);

  NoNewsForm news;
  auto* newsText = news.findChild<QLabel*>();
  ASSERT_TRUE(newsText);
  EXPECT_EQ(newsText->text(), "Sorry, the Newsreader portion is not yet implemented!");
}

TEST_F(DialogsTest, ToolBarHintsFollowTheSettingAndItsDelay) {
  WriteUser("mail.cfg", "", "pop");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  // The hints exist as soon as the window is built, before it is shown, with delays taken from the
  // default settings.
  ASSERT_EQ(window.ToolbarHints().size(), 15u);
  EXPECT_EQ(window.ToolbarHints()[0]->ShowDelay(), 1000);  // hintDelay 1 second
  EXPECT_EQ(window.ToolbarHints()[0]->HideDelay(), 15000);
  EXPECT_EQ(window.ToolbarHints()[0]->Lines().size(), 2u);  // "Create a\nnew message"

  // Switched off in the notebook: no bubbles once it is closed.
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.OnCommand(709);
  // Unchecking 3067 on page 3 and closing the notebook removes every bubble.
  Control<QCheckBox>(window.SettingsWindow()->Page(3), 3067)->setChecked(false);
  window.SettingsWindow()->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  EXPECT_TRUE(window.ToolbarHints().empty());
}

}  // namespace
