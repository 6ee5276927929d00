#pragma once
// The network page of the settings notebook: how mail is read and delivered, the personal
// addresses, the SMTP and POP3 servers and the main notebook's tab text.
#include "dialogs/ui/SettingsPage.h"
#include "shell/HostEnvironment.h"

class QButtonGroup;
class QLabel;

namespace dialogs::ui {

class SettingsForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2051;

  SettingsForm(QWidget* owner, shell::UserSettings& settings, shell::HostEnvironment env);

  // The page has come up: imports the TCP/IP defaults once when neither host is set, and tells the
  // user when that filled a host.
  void PageUp();

 private:
  void ReadViaChanged(int readVia);

  shell::HostEnvironment m_env;
  QButtonGroup* m_readVia = nullptr;
  QLineEdit* m_mailPath = nullptr;
  QLabel* m_mailPathLabel = nullptr;
  bool m_pageUp = false;
};

}  // namespace dialogs::ui
