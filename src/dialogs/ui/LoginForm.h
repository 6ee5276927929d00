#pragma once
// The log-in dialog, also used to create a new profile. OK checks the entries against the profile
// list; a refusal is shown in the message line and the dialog stays open. The third refusal shows
// "Maximum retries exceeded", empties the user name and ends the dialog as cancelled.
#include <string>
#include <vector>

#include "shell/LoginRules.h"
#include "kit/ui/BaseForm.h"

class QLabel;
class QLineEdit;

namespace dialogs::ui {

class LoginForm final : public kit::ui::BaseForm {
 public:
  enum class Mode { LogIn, NewProfile };
  static constexpr int kMaxUserName = 10;
  static constexpr int kMaxPassword = 22;

  LoginForm(QWidget* owner, Mode mode, std::vector<std::string> profiles);

  // After an accepted dialog: the entries, and the profile file of the user (the registered file in
  // its own letter case for a log-in, "<name>.cfg" for a new profile).
  std::string UserName() const;
  std::string Password() const;
  const std::string& ProfileFile() const { return m_profileFile; }
  QString MessageLine() const;
  int Failures() const { return m_attempts.Failures(); }

  void accept() override;

 private:
  Mode m_mode;
  std::vector<std::string> m_profiles;
  QLineEdit* m_user = nullptr;
  QLineEdit* m_password = nullptr;
  QLabel* m_message = nullptr;
  shell::LoginAttempts m_attempts;
  std::string m_profileFile;
};

}  // namespace dialogs::ui
