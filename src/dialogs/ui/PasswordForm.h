#pragma once
// The start-up prompt for the POP3 password when none is stored. OK keeps the typed password for
// this session only (`sessionPopPassword`); it is never written to the profile.
#include "shell/UserSettings.h"
#include "kit/ui/BaseForm.h"

class QLineEdit;

namespace dialogs::ui {

class PasswordForm final : public kit::ui::BaseForm {
 public:
  PasswordForm(QWidget* owner, shell::UserSettings& settings);
  void accept() override;

 private:
  shell::UserSettings& m_settings;
  QLineEdit* m_password = nullptr;
};

}  // namespace dialogs::ui
