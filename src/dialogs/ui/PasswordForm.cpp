/*
 * Prompts for the POP3 password in a masked field. On OK it copies the text into the settings'
 * session field before closing; Cancel leaves the settings untouched.
 */
#include "dialogs/ui/PasswordForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"

namespace dialogs::ui {

PasswordForm::PasswordForm(QWidget* owner, shell::UserSettings& settings) : BaseForm(owner), m_settings(settings) {
  setObjectName("790");
  setWindowTitle("POP3 Server Logon - User Password Entry");
  auto* column = new QVBoxLayout(this);
  m_password = new QLineEdit;
  m_password->setObjectName("2081");
  m_password->setEchoMode(QLineEdit::Password);
  // One byte of the fixed-size field is kept back for the terminator, so a 32-byte field allows 31
  // typed characters.
  m_password->setMaxLength(int(sizeof settings.sessionPopPassword) - 1);
  auto* label = new QLabel("Please enter your mail password:");
  label->setBuddy(m_password);
  column->addWidget(label);
  column->addWidget(m_password);
  column->addWidget(MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::LogIn));
  FinishInitialisation();
}

void PasswordForm::accept() {
  shell::SetField(m_settings.sessionPopPassword, m_password->text().toStdString());
  BaseForm::accept();
}

}  // namespace dialogs::ui
