/*
 * Builds the network page. It holds radio groups for how mail is read and delivered, entries bound
 * to the addresses and hosts in the record, SMTP connection controls bound to settings.connection,
 * and two unbound trusted-certificate entries. A writer of the page's own turns those two entries
 * into the trusted-certificates map. The mail-path entry is enabled only while the read radio
 * holds value 0, both at construction and through ReadViaChanged. PageUp acts once and may fill
 * the host and user entries from imported TCP/IP defaults.
 */
#include "dialogs/ui/SettingsForm.h"

#include <vector>

#include <QButtonGroup>
#include <QGridLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/HelpPages.h"
#include "dialogs/NetworkDefaults.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"
#include "shell/PasswordScrambler.h"
#include "shell/TcpDefaults.h"

namespace dialogs::ui {

SettingsForm::SettingsForm(QWidget* owner, shell::UserSettings& settings, shell::HostEnvironment env)
    : SettingsPage(owner, settings, kResource), m_env(std::move(env)) {
  auto* grid = new QGridLayout(this);

  auto* readBox = MakeGroup("Read Mail via");
  // The group is kept so its toggles can drive ReadViaChanged; value 0 is "SMTP" and value 1 is
  // "Pop 3".
  m_readVia = BindRadios(readBox, {{2082, "SMTP"}, {2083, "Pop 3"}}, OSTR_SETTING(settings, readVia));
  auto* deliverBox = MakeGroup("Deliver via");
  BindRadios(deliverBox, {{2085, "SMTP"}, {2086, "Pop 3"}}, OSTR_SETTING(settings, deliverVia));
  auto* tabBox = MakeGroup("Notebook Tab Text");
  auto* tabLayout = new QVBoxLayout(tabBox);
  tabLayout->addWidget(BindEdit(2058, settings.notebookTabText, 30));

  auto* personal = MakeGroup("Personal Address Settings");
  auto* personalGrid = new QGridLayout(personal);
  auto* from = BindEdit(2073, settings.fromAddress, 80);
  auto* replyTo = BindEdit(2074, settings.replyToAddress, 80);
  personalGrid->addWidget(MakeLabel("From:", from), 0, 0);
  personalGrid->addWidget(from, 0, 1);
  personalGrid->addWidget(MakeLabel("Reply To:", replyTo), 1, 0);
  personalGrid->addWidget(replyTo, 1, 1);
  auto* replyNote = new QLabel("NOTE: Reply-to is necessary only if it is different than the FROM address");
  replyNote->setWordWrap(true);
  personalGrid->addWidget(replyNote, 2, 0, 1, 2);

  auto* smtp = MakeGroup("SMTP Settings");
  auto* smtpGrid = new QGridLayout(smtp);
  auto* smtpHost = BindEdit(2076, settings.smtpHost, 80);
  m_mailPath = BindEdit(2077, settings.localMailPath, 130);
  m_mailPathLabel = MakeLabel("Mail path:", m_mailPath);
  smtpGrid->addWidget(MakeLabel("Host name:", smtpHost), 0, 0);
  smtpGrid->addWidget(smtpHost, 0, 1);
  smtpGrid->addWidget(m_mailPathLabel, 1, 0);
  smtpGrid->addWidget(m_mailPath, 1, 1);
  shell::ConnectionSettings& connection = settings.connection;
  // A stored security value outside 0 to 2 shows the first entry and is written back as 0.
  auto* smtpSecurity = BindChoice(kSmtpSecurity, {kSecurityChoices[0], kSecurityChoices[1], kSecurityChoices[2]},
                                  OSTR_SETTING(connection, smtpSecurity));
  auto* smtpPort = BindNumber(kSmtpPort, OSTR_SETTING(connection, smtpPort), 5);
  // This replaces the 0 to 999999 validator that BindNumber installed, so the port is limited to 0
  // to 65535 while the five-character length still caps the text.
  smtpPort->setValidator(new QIntValidator(0, 65535, smtpPort));
  smtpPort->setToolTip("0: the standard port of the security chosen (25, 587 or 465)");
  auto* smtpUser = BindText(kSmtpUser, connection.smtpUser, 128);
  // Password echo only masks the display; the writer stores the entry's text as it is.
  auto* smtpPassword = BindText(kSmtpPassword, connection.smtpPassword, 128, QLineEdit::Password);
  // The entry shows the fingerprint trusted for the host at construction but is not bound; the
  // writer below decides what is saved. A length of 95 is room for 32 bytes written as hex pairs
  // joined by colons (64 + 31).
  m_smtpTrust = MakeEdit(kSmtpTrust, TrustedFingerprint(smtpHost), 95, QLineEdit::Normal);
  smtpGrid->addWidget(MakeLabel("Security:", smtpSecurity), 2, 0);
  smtpGrid->addWidget(smtpSecurity, 2, 1);
  smtpGrid->addWidget(MakeLabel("Port:", smtpPort), 3, 0);
  smtpGrid->addWidget(smtpPort, 3, 1);
  smtpGrid->addWidget(MakeLabel("Log-in name:", smtpUser), 4, 0);
  smtpGrid->addWidget(smtpUser, 4, 1);
  smtpGrid->addWidget(MakeLabel("Log-in password:", smtpPassword), 5, 0);
  smtpGrid->addWidget(smtpPassword, 5, 1);
  smtpGrid->addWidget(MakeLabel("Trusted certificate:", m_smtpTrust), 6, 0);
  smtpGrid->addWidget(m_smtpTrust, 6, 1);

  auto* pop = MakeGroup("POP3 Settings");
  auto* popGrid = new QGridLayout(pop);
  auto* popHost = BindEdit(2084, settings.popHost, 80);
  auto* popUser = BindEdit(2080, settings.popUserName, 30);
  // A stored password is cut to what its scrambled form can hold.
  auto* popPassword = BindEdit(2081, settings.popPassword, int(shell::kMaxStoredPassword), QLineEdit::Password);
  popGrid->addWidget(MakeLabel("Host name:", popHost), 0, 0);
  popGrid->addWidget(popHost, 0, 1);
  popGrid->addWidget(MakeLabel("User name:", popUser), 1, 0);
  popGrid->addWidget(popUser, 1, 1);
  popGrid->addWidget(MakeLabel("Password:", popPassword), 2, 0);
  popGrid->addWidget(popPassword, 2, 1);
  auto* passwordNote =
      new QLabel("NOTE:  Leave the password field BLANK to be prompted for the password at program startup ");
  passwordNote->setWordWrap(true);
  popGrid->addWidget(passwordNote, 3, 0, 1, 2);
  auto* popSecurity = BindChoice(kPopSecurity, {kSecurityChoices[0], kSecurityChoices[1], kSecurityChoices[2]},
                                 OSTR_SETTING(connection, popSecurity));
  m_popTrust = MakeEdit(kPopTrust, TrustedFingerprint(popHost), 95, QLineEdit::Normal);
  popGrid->addWidget(MakeLabel("Security:", popSecurity), 4, 0);
  popGrid->addWidget(popSecurity, 4, 1);
  popGrid->addWidget(MakeLabel("Trusted certificate:", m_popTrust), 5, 0);
  popGrid->addWidget(m_popTrust, 5, 1);
  for (QLineEdit* trust : {m_smtpTrust, m_popTrust}) {
    trust->setPlaceholderText("the SHA-256 fingerprint shown when the certificate was refused");
  }
  // The trusted certificates are rebuilt from the two hosts and their fields: trusting goes with
  // the host it was given for, and a host no longer used takes its trust with it. A field the user
  // left as shown, for a host left as shown, keeps what the settings hold now: the user may have
  // trusted a certificate when asked while the notebook was open.
  struct Shown {
    QLineEdit* host;
    QLineEdit* fingerprint;
    QString hostText, fingerprintText;
  };
  // The shown texts are captured once, when the page is built, so "left as shown" means unchanged
  // since then, compared without trimming.
  AddWriter([this, shown = std::vector<Shown>{{popHost, m_popTrust, popHost->text(), m_popTrust->text()},
                                              {smtpHost, m_smtpTrust, smtpHost->text(), m_smtpTrust->text()}}] {
    auto& trusted = m_settings.connection.trustedCertificates;
    const auto before = trusted;
    // The map is rebuilt from scratch, so entries for hosts in neither entry are dropped. POP3 is
    // handled first, so when both hosts have the same name the SMTP field's fingerprint wins.
    trusted.clear();
    for (const Shown& field : shown) {
      const std::string name = field.host->text().trimmed().toStdString();
      // Typed fingerprints are trimmed and upper-cased, so " ab:cd " is stored as "AB:CD".
      std::string print = field.fingerprint->text().trimmed().toUpper().toStdString();
      // For an untouched pair the map's current entry is preferred, which keeps a certificate
      // trusted while the notebook was open; with no such entry the shown text is stored.
      if (field.host->text() == field.hostText && field.fingerprint->text() == field.fingerprintText) {
        const auto kept = before.find(name);
        if (kept != before.end()) print = kept->second;
      }
      // An empty host or an emptied fingerprint leaves no entry, which is how clearing the field
      // withdraws trust.
      if (!name.empty() && !print.empty()) trusted[name] = print;
    }
  });

  auto* advanced = new QPushButton("Advanced Settings");
  // The button is named by its number like the bound controls, and it stays disabled because no
  // handler is connected to it.
  advanced->setObjectName("2072");
  advanced->setEnabled(false);

  grid->addWidget(readBox, 0, 0);
  grid->addWidget(deliverBox, 0, 1);
  grid->addWidget(tabBox, 0, 2);
  grid->addWidget(personal, 1, 0, 1, 3);
  grid->addWidget(smtp, 2, 0, 1, 3);
  grid->addWidget(pop, 3, 0, 1, 3);
  grid->addWidget(advanced, 4, 2, Qt::AlignRight);

  // Only the button turning on is handled; the button turning off emits idToggled as well.
  connect(m_readVia, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) ReadViaChanged(id);
  });
  // The connection above was made after BindRadios checked the stored button, so the initial
  // enabled state is set here from the record.
  bool local = settings.readVia == 0;
  m_mailPath->setEnabled(local);
  m_mailPathLabel->setEnabled(local);
  FinishInitialisation();
}

// The lookup uses the trimmed host text, so a host typed with surrounding spaces finds the same
// entry the writer stores under.
std::string SettingsForm::TrustedFingerprint(const QLineEdit* host) const {
  const auto& trusted = m_settings.connection.trustedCertificates;
  const auto found = trusted.find(host->text().trimmed().toStdString());
  return found == trusted.end() ? std::string() : found->second;
}

void SettingsForm::ReadViaChanged(int readVia) {
  bool local = readVia == 0;
  // Switching back to POP3 disables the entry but keeps its text.
  m_mailPath->setEnabled(local);
  m_mailPathLabel->setEnabled(local);
  // The default path is filled in only when the entry is empty, so a path the user typed survives
  // switching back and forth.
  if (local && m_mailPath->text().isEmpty())
    m_mailPath->setText(QString::fromStdString(DefaultLocalMailPath(m_env)));
}

void SettingsForm::PageUp() {
  // The flag is set before importing, so the import is tried at most once per page even when it
  // finds nothing.
  if (m_pageUp) return;
  m_pageUp = true;
  // When ImportNetworkDefaults returns false, no entry changes and no message is shown.
  if (!ImportNetworkDefaults(m_settings, m_env)) return;
  // The entries were filled at construction, so the ones the import may have changed are refreshed
  // from the record; an id with no QLineEdit is skipped.
  auto refresh = [&](int id, const std::string& text) {
    if (auto* edit = Control<QLineEdit>(this, id)) edit->setText(kit::ui::DisplayText(text));
  };
  refresh(2076, shell::FieldText(m_settings.smtpHost));
  refresh(2073, shell::FieldText(m_settings.fromAddress));
  refresh(2084, shell::FieldText(m_settings.popHost));
  refresh(2080, shell::FieldText(m_settings.popUserName));
  refresh(2081, shell::FieldText(m_settings.popPassword));
  // Tells the user the defaults were imported; the box has a help button that leads to the
  // settings help panel.
  kit::MessageBoxRequest box{shell::kTcpDefaultsFoundTitle, shell::kTcpDefaultsFoundText, kit::MessageButtons::Ok,
                             kit::MessageIcon::Information, kit::HelpButton::Yes, PanelOf(HelpTopic::Settings)};
  kit::Dialogs().MessageBox(box);
}

}  // namespace dialogs::ui
