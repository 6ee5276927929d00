/*
 * Tests the settings notebook: what it imports and asks on a first run, how its pages enable,
 * limit and fill their fields, and what closing or aborting writes back. Most tests build it on
 * the global settings, with a RecordingWindow as owner, and read the result from the
 * UM_SETTINGSCLOSED message and the settings record. Others open it through the main window's
 * commands and check the saved mail.cfg. A fixture resets settings and options and works in a
 * temporary directory, while ScriptedDialogs answers and records message boxes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "controls/ui/TabFolder.h"
#include "dialogs/ui/PreferencesForm.h"
#include "dialogs/ui/PrinterSettingsForm.h"
#include "dialogs/ui/SettingsForm.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "kit/Profile.h"
#include "shell/PasswordScrambler.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "shell/ui/MailWin.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace dialogs::ui;
using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::RecordingWindow;
using testing_support::ScopedEnvironment;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

// Writes a TCP/IP ini with a single connection, lan0. The lambda appends a NUL to every value, as
// the import expects to find.
void WriteTcpIni(const std::string& path) {
  kit::Profile ini(path);
  ini.Write("CONNECTION", "CURRENT_CONNECTION", std::string("lan0\0", 5));
  auto put = [&](const char* key, const std::string& v) { ini.Write("lan0", key, v + '\0'); };
  put("POPSRVR", "pop.example.net");
  put("POP_ID", "jdoe");
  put("DOMAIN_NAME", "example.net");
  put("HOSTNAME", "mx");
  put("REPLY_DOMAIN", "example.net");
  put("REPLY_ID", "john");
}

class SettingsNotebookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // Finds a control by id on one page of the notebook.
  template <class T>
  static T* Field(SettingsNotebook& nb, int page, int id) {
    return Control<T>(nb.Page(page), id);
  }
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
};

TEST_F(SettingsNotebookTest, FirstRunImportsOnceThenTestsTheFontAndSavingContinuesIntoTheInitialRun) {
  WriteTcpIni(dir / "tcpos2.ini");
  // ETC points at the temporary directory, so a first run finds the tcpos2.ini written there.
  ScopedEnvironment etc("ETC", dir.Path());
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  ASSERT_TRUE(window.FirstRun());
  window.show();
  // Answers are used in the order the boxes appear: the import note, then the font test, where No
  // keeps the font.
  dialogs.Answer(kit::MBID_OK);  // the import note
  dialogs.Answer(kit::MBID_NO);  // the font is fine
  ASSERT_TRUE(ProcessEventsUntil([&] { return dialogs.Boxes().size() == 2; }));
  // A further short wait shows that no third box follows the first two.
  ProcessEventsUntil([] { return false; }, 100);
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);  // once, not again
  EXPECT_EQ(boxes[0].title, "Existing TCPOS2.INI Values Found");
  EXPECT_EQ(boxes[1].title, "Default Font Bug Test");
  EXPECT_EQ(boxes[1].buttons, kit::MessageButtons::YesNo);
  // The initial run waits until the notebook is closed.
  EXPECT_FALSE(window.InitialRunDone());

  SettingsNotebook* nb = window.SettingsWindow();
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(nb->windowTitle(), "Ostrail Settings");
  EXPECT_EQ(nb->CurrentPage(), 0);
  EXPECT_EQ(Field<QLineEdit>(*nb, 0, 2084)->text(), "pop.example.net");
  EXPECT_EQ(Field<QLineEdit>(*nb, 0, 2076)->text(), "mx.example.net");
  EXPECT_EQ(nb->Folder()->Strip()->TabText(3), "Prompting\nOptions");
  // A picture of the network page for anyone without a display (build/test/tests/dialogs/ui).
  nb->grab().save(SCREENSHOT_DIR "/settings-notebook.png");

  // The newcomer fills in the page and closes the notebook: the profile is written, the mail
  // directory made, and the program goes on into its initial run.
  Field<QLineEdit>(*nb, 0, 2073)->setText("me@example.net");
  Field<QLineEdit>(*nb, 0, 2058)->setText("My Mail");
  // Closing the notebook saves mail.cfg, makes the mail directory and lets the initial run go on.
  nb->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  EXPECT_EQ(window.SettingsWindow(), nullptr);
  auto stored = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(stored, "mail.cfg"), 98);
  EXPECT_EQ(FieldText(stored.fromAddress), "me@example.net");
  EXPECT_EQ(FieldText(stored.popHost), "pop.example.net");
  EXPECT_TRUE(dir.Exists("mail"));
  // The tab text typed into field 2058 becomes the mail tab's label.
  EXPECT_EQ(window.MailTabText(), "My Mail");
}

TEST_F(SettingsNotebookTest, ReadingMailLocallyEnablesAndFillsTheMailPath) {
  // With ETC unset, only the HostEnvironment passed here supplies the mail path: /etc/ostr gives
  // /etc/ostr/mail.
  ScopedEnvironment etc("ETC", std::nullopt);
  RecordingWindow main;
  auto& s = CurrentSettings();
  SetField(s.popHost, "pop");  // no import
  SettingsNotebook nb(s, main.Ref(), SettingsNotebook::Run::Normal, HostEnvironment{std::nullopt, "/etc/ostr"});
  auto* path = Field<QLineEdit>(nb, 0, 2077);
  // readVia 1 starts with the path field disabled.
  ASSERT_EQ(int(s.readVia), 1);
  EXPECT_FALSE(path->isEnabled());
  Field<QRadioButton>(nb, 0, 2082)->setChecked(true);  // Read Mail via SMTP
  EXPECT_TRUE(path->isEnabled());
  EXPECT_EQ(path->text(), "/etc/ostr/mail");
  Field<QRadioButton>(nb, 0, 2083)->setChecked(true);  // back to POP3: disabled, text kept
  EXPECT_FALSE(path->isEnabled());
  EXPECT_EQ(path->text(), "/etc/ostr/mail");
  // A path already given is left alone.
  path->setText("/var/mail/me");
  Field<QRadioButton>(nb, 0, 2082)->setChecked(true);
  EXPECT_EQ(path->text(), "/var/mail/me");
  // A POP host is already set, so no import note is shown.
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(SettingsNotebookTest, LimitsRangesAndTheCloseSteps) {
  RecordingWindow main;
  auto& s = CurrentSettings();
  SetField(s.smtpHost, "smtp");
  s.removeFromServer = 0;
  SettingsNotebook nb(s, main.Ref(), SettingsNotebook::Run::Normal, HostEnvironment{});
  auto* tab = Field<QLineEdit>(nb, 0, 2058);
  EXPECT_EQ(tab->maxLength(), 30);
  // maxLength cuts the 40 characters to 30, and the closing check below expects those 30.
  tab->setText(QString(40, 'T'));
  EXPECT_EQ(tab->text().size(), 30);
  auto* password = Field<QLineEdit>(nb, 0, 2081);
  EXPECT_EQ(password->maxLength(), int(kMaxStoredPassword));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Control<QWidget>(nb.Page(0), 2072)->isEnabled());  // "Advanced Settings"
  // The notebook alone has no printer setup to open; the owner that hands one in enables the button.
  auto* setup = Field<QPushButton>(nb, 2, PrinterSettingsForm::kPrinterSetup);
  ASSERT_TRUE(setup);
  EXPECT_FALSE(setup->isEnabled());
  QWidget* setupOwner = nullptr;
  // Installing a callback enables the button, and a click passes the notebook as the owner; an
  // empty callback disables it again.
  nb.SetPrinterSetup([&](QWidget* owner) { setupOwner = owner; });
  ASSERT_TRUE(setup->isEnabled());
  setup->click();
  EXPECT_EQ(setupOwner, &nb);
  nb.SetPrinterSetup({});
  EXPECT_FALSE(setup->isEnabled());
  auto* delay = Field<QSpinBox>(nb, 3, 3070);
  EXPECT_EQ(delay->minimum(), 0);
  EXPECT_EQ(delay->maximum(), 60);
  auto* many = Field<QSpinBox>(nb, 3, 3069);
  EXPECT_EQ(many->minimum(), 2);
  EXPECT_EQ(many->maximum(), 20);
  delay->setValue(7);
  Field<QCheckBox>(nb, 1, 3023)->setChecked(true);  // remove from server
  Field<QCheckBox>(nb, 1, 3026)->setChecked(true);  // show headers
  Field<QRadioButton>(nb, 2, 2072)->setChecked(true);  // Lpt3
  nb.TurnToPage(2);
  EXPECT_EQ(nb.CurrentPage(), 2);
  // Visibility is checked only when the notebook itself is shown.
  EXPECT_TRUE(nb.Page(2)->isVisible() || !nb.isVisible());

  // Closing copies the pages into s and posts UM_SETTINGSCLOSED, whose mp1 is checked as 1.
  nb.close();
  auto closed = main.WaitFor(UM_SETTINGSCLOSED, std::chrono::seconds(0));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->mp1, 1);
  EXPECT_EQ(FieldText(s.notebookTabText), std::string(30, 'T'));
  EXPECT_EQ(int(s.hintDelay), 7);
  EXPECT_EQ(int(s.removeFromServer), 1);
  EXPECT_EQ(int(s.showHeadersNow), 1);
  // The third printer radio, Lpt3, is stored as port 2.
  EXPECT_EQ(int(s.draftPrinterPort), 2);
}

TEST_F(SettingsNotebookTest, TheNetworkPageShowsAndWritesTheConnectionProtection) {
  RecordingWindow main;
  auto& s = CurrentSettings();
  SetField(s.smtpHost, "smtp.example.net");
  SetField(s.popHost, "pop.example.net");
  // Protected() yields implicit TLS for POP and STARTTLS on port 587 for SMTP, as the two combo
  // boxes and the port field show.
  s.connection = ConnectionSettings::Protected();
  s.connection.trustedCertificates = {{"pop.example.net", "AA:BB"}, {"old.example.net", "CC:DD"}};
  SettingsNotebook nb(s, main.Ref(), SettingsNotebook::Run::Normal, HostEnvironment{});
  auto* popSecurity = Field<QComboBox>(nb, 0, SettingsForm::kPopSecurity);
  auto* smtpSecurity = Field<QComboBox>(nb, 0, SettingsForm::kSmtpSecurity);
  ASSERT_TRUE(popSecurity && smtpSecurity);
  EXPECT_EQ(popSecurity->currentIndex(), ConnectionSettings::kImplicit);
  EXPECT_EQ(smtpSecurity->currentIndex(), ConnectionSettings::kStartTls);
  EXPECT_EQ(Field<QLineEdit>(nb, 0, SettingsForm::kSmtpPort)->text(), "587");
  // Each trust field shows the fingerprint stored for its own host; old.example.net has no field.
  EXPECT_EQ(Field<QLineEdit>(nb, 0, SettingsForm::kPopTrust)->text(), "AA:BB");
  EXPECT_EQ(Field<QLineEdit>(nb, 0, SettingsForm::kSmtpPassword)->echoMode(), QLineEdit::Password);

  smtpSecurity->setCurrentIndex(ConnectionSettings::kImplicit);
  Field<QLineEdit>(nb, 0, SettingsForm::kSmtpPort)->setText("465");
  Field<QLineEdit>(nb, 0, SettingsForm::kSmtpUser)->setText("ann");
  Field<QLineEdit>(nb, 0, SettingsForm::kSmtpPassword)->setText("a long app password of 35 characters");
  // Trust text is trimmed and upper-cased on saving, so " ee:ff " is stored as EE:FF.
  Field<QLineEdit>(nb, 0, SettingsForm::kSmtpTrust)->setText(" ee:ff ");
  nb.close();
  ASSERT_TRUE(main.WaitFor(UM_SETTINGSCLOSED, std::chrono::seconds(0)));
  EXPECT_EQ(s.connection.smtpSecurity, ConnectionSettings::kImplicit);
  EXPECT_EQ(s.connection.smtpPort, 465);
  EXPECT_EQ(s.connection.smtpUser, "ann");
  EXPECT_EQ(s.connection.smtpPassword, "a long app password of 35 characters");
  // Trust follows the two hosts: the one no longer used is gone.
  const std::map<std::string, std::string> trusted{{"pop.example.net", "AA:BB"}, {"smtp.example.net", "EE:FF"}};
  EXPECT_EQ(s.connection.trustedCertificates, trusted);
}

// A certificate trusted when asked while the notebook is open is not undone by saving it, unless
// the user changed that server's field or host.
TEST_F(SettingsNotebookTest, ACertificateTrustedWhileTheNotebookIsOpenSurvivesItsSaving) {
  // The same steps run twice, once leaving the POP trust field alone and once typing into it.
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "field edited" : "field untouched");
    RecordingWindow main;
    auto& s = CurrentSettings();
    SetField(s.smtpHost, "smtp.example.net");
    SetField(s.popHost, "pop.example.net");
    s.connection.trustedCertificates = {{"smtp.example.net", "AA:BB"}};
    SettingsNotebook nb(s, main.Ref(), SettingsNotebook::Run::Normal, HostEnvironment{});
    if (edited) Field<QLineEdit>(nb, 0, SettingsForm::kPopTrust)->setText("ee:ff");
    s.connection.trustedCertificates["pop.example.net"] = "11:22";  // what the main window adopts
    nb.close();
    ASSERT_TRUE(main.WaitFor(UM_SETTINGSCLOSED, std::chrono::seconds(0)));
    // If the field is untouched, the fingerprint adopted while the notebook was open wins. If it
    // was edited, the typed one wins, upper-cased.
    const std::map<std::string, std::string> trusted{{"pop.example.net", edited ? "EE:FF" : "11:22"},
                                                     {"smtp.example.net", "AA:BB"}};
    EXPECT_EQ(s.connection.trustedCertificates, trusted);
  }
}

TEST_F(SettingsNotebookTest, AbortLeavesTheSavedProfileAndTheProgramUsesTheReloadedValues) {
  auto saved = UserSettings::Defaults();
  SetField(saved.popHost, "pop.example.net");
  SetField(saved.popPassword, "pw");
  SetField(saved.notebookTabText, "Stored");
  saved.autoCheck = 0;  // the window's retrieval thread reaches for no server
  ASSERT_TRUE(SaveSettings(saved, "mail.cfg"));
  // The file's bytes are kept to show that Abort writes nothing.
  std::string before = dir.Read("mail.cfg");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.OnCommand(709);  // Prompting options
  SettingsNotebook* nb = window.SettingsWindow();
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(nb->CurrentPage(), 3);
  window.OnCommand(706);  // the same notebook turns to the network page
  EXPECT_EQ(window.SettingsWindow(), nb);
  EXPECT_EQ(nb->CurrentPage(), 0);
  Field<QLineEdit>(*nb, 0, 2058)->setText("Edited");
  Field<QLineEdit>(*nb, 0, 2084)->setText("other.host");
  // Abort discards the edits and closes the notebook. The program then shows the values reloaded
  // from mail.cfg, in both the settings and the mail tab.
  nb->Abort();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  EXPECT_EQ(dir.Read("mail.cfg"), before);
  EXPECT_EQ(FieldText(CurrentSettings().notebookTabText), "Stored");
  EXPECT_EQ(FieldText(CurrentSettings().popHost), "pop.example.net");
  EXPECT_EQ(window.MailTabText(), "Stored");
}

TEST_F(SettingsNotebookTest, AbortOnAFirstRunDiscardsTheEditsThoughNoFileHoldsTheProfile) {
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // No answers the font test; on a first run the notebook opens by itself.
  dialogs.Answer(kit::MBID_NO);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() && !dialogs.Boxes().empty(); }));
  Field<QLineEdit>(*window.SettingsWindow(), 0, 2073)->setText("typed@example.net");
  window.SettingsWindow()->Abort();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  // With no file to reload, Abort still drops the typed address and writes no mail.cfg.
  EXPECT_EQ(FieldText(CurrentSettings().fromAddress), "");
  EXPECT_FALSE(dir.Exists("mail.cfg"));
}

TEST_F(SettingsNotebookTest, TheFontTestOverridesTheFontOnYes) {
  RecordingWindow main;
  SetField(CurrentSettings().popHost, "pop");
  // The application font is global, so it is restored once the notebook has gone.
  QFont original = QApplication::font();
  {
    SettingsNotebook nb(CurrentSettings(), main.Ref(), SettingsNotebook::Run::First, HostEnvironment{});
    // Yes overrides the font: a second box confirms it, fontOverride becomes 1, the size becomes
    // 9, and checkbox 3046 on page 1 is checked.
    dialogs.Answer(kit::MBID_YES);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialogs.Boxes().size() == 2; }));
    EXPECT_EQ(dialogs.Boxes()[1].title, "Default Font Overridden");
    EXPECT_EQ(int(CurrentSettings().fontOverride), 1);
    EXPECT_EQ(CurrentOptions().fontSize, 9);
    EXPECT_EQ(nb.Folder()->font().pointSize(), 9);
    EXPECT_TRUE(Field<QCheckBox>(nb, 1, 3046)->isChecked());
  }
  QApplication::setFont(original);
}

}  // namespace
