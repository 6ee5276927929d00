/*
 * Builds the log-in dialog, with user and password fields, a message line and the shared buttons,
 * centred on its screen. accept decides whether the dialog may close. It checks the entries with
 * the shell's log-in rules: a full check in log-in mode, only the name for a new profile. On
 * success it keeps the profile file and closes; a refusal shows the reason and counts one failure
 * in m_attempts.
 */
#include "dialogs/ui/LoginForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

LoginForm::LoginForm(QWidget* owner, Mode mode, std::vector<std::string> profiles)
    : BaseForm(owner), m_mode(mode), m_profiles(std::move(profiles)) {
  setObjectName("1700");
  setWindowTitle("Ostrail Log In");
  auto* grid = new QGridLayout(this);
  m_user = new QLineEdit;
  m_user->setObjectName("1701");
  m_user->setMaxLength(kMaxUserName);
  m_password = new QLineEdit;
  m_password->setObjectName("1702");
  m_password->setMaxLength(kMaxPassword);
  m_password->setEchoMode(QLineEdit::Password);
  m_message = new QLabel;
  m_message->setObjectName("1703");
  m_message->setTextFormat(Qt::PlainText);
  auto* userLabel = new QLabel(kit::ui::MnemonicText("~User:"));
  userLabel->setBuddy(m_user);
  auto* passwordLabel = new QLabel(kit::ui::MnemonicText("~Password:"));
  passwordLabel->setBuddy(m_password);
  grid->addWidget(userLabel, 0, 0);
  grid->addWidget(m_user, 0, 1);
  grid->addWidget(passwordLabel, 1, 0);
  grid->addWidget(m_password, 1, 1);
  grid->addWidget(m_message, 2, 0, 1, 2);
  grid->addWidget(MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::LogIn), 3, 0, 1, 2);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  FinishInitialisation();
}

std::string LoginForm::UserName() const { return m_user->text().toStdString(); }
std::string LoginForm::Password() const { return m_password->text().toStdString(); }
QString LoginForm::MessageLine() const { return m_message->text(); }

void LoginForm::accept() {
  // A new profile needs no password check, so CheckNewProfile receives only the profile list and
  // the name.
  shell::LoginCheck check = m_mode == Mode::LogIn ? shell::CheckLogin(m_profiles, UserName(), Password())
                                                  : shell::CheckNewProfile(m_profiles, UserName());
  if (check.Accepted()) {
    m_profileFile = check.profileFile;
    BaseForm::accept();
    return;
  }
  m_message->setText(kit::ui::DisplayText(check.message));
  // Returns while RecordFailure reports the limit not yet reached, and the dialog stays open for
  // another try.
  if (!m_attempts.RecordFailure()) return;
  kit::ShowMessage(shell::kRetriesExceededTitle, shell::kRetriesExceededText, kit::MessageButtons::Ok,
                   kit::MessageIcon::Error);
  // Both fields are emptied before rejecting, so UserName and Password return empty strings after
  // the cancelled dialog.
  m_user->clear();
  m_password->clear();
  reject();
}

}  // namespace dialogs::ui
