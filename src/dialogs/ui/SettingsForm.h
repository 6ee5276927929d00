#pragma once
// The network page of the settings notebook: how mail is read and delivered, the personal
// addresses, the SMTP and POP3 servers (with how their connections are protected, the SMTP log-in
// and the certificates the user trusts) and the main notebook's tab text.
#include "dialogs/ui/SettingsPage.h"
#include "shell/HostEnvironment.h"

class QButtonGroup;
class QLabel;

namespace dialogs::ui {

class SettingsForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2051;
  // The connection controls.
  static constexpr int kSmtpSecurity = 2640, kSmtpPort = 2641, kSmtpUser = 2642, kSmtpPassword = 2643,
                       kSmtpTrust = 2644, kPopSecurity = 2645, kPopTrust = 2646;
  // The entries of the security lists, in the order of the stored values.
  static constexpr const char* kSecurityChoices[] = {"None (unprotected)", "STARTTLS (upgrade on the standard port)",
                                                     "TLS from the start (SSL port)"};

  SettingsForm(QWidget* owner, shell::UserSettings& settings, shell::HostEnvironment env);

  // The page has come up: imports the TCP/IP defaults once when neither host is set, and tells the
  // user when that filled a host.
  void PageUp();

 private:
  void ReadViaChanged(int readVia);
  // The fingerprint trusted for the host now in the entry; empty when none.
  std::string TrustedFingerprint(const QLineEdit* host) const;

  shell::HostEnvironment m_env;
  QButtonGroup* m_readVia = nullptr;
  QLineEdit* m_mailPath = nullptr;
  QLabel* m_mailPathLabel = nullptr;
  QLineEdit* m_smtpTrust = nullptr;
  QLineEdit* m_popTrust = nullptr;
  bool m_pageUp = false;
};

}  // namespace dialogs::ui
