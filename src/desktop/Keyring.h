#pragma once
// Passwords in the desktop's keyring (the freedesktop Secret Service) instead of the profile file.
// Each password is an item named by the profile file it belongs to and the account it opens
// ("pop", "login", "smtp"). The profile then keeps only a mark that the keyring holds it (see
// shell/SettingsStore).
//
// The calls wait for the service's answer on the calling thread; a desktop answers in milliseconds.
#include <string>

namespace desktop {

enum class KeyringResult {
  Done,
  NotFound,     // a lookup found no such item
  Unavailable,  // no session bus, no service, a locked keyring the user would not open, an error
};

class PasswordKeyring {
 public:
  virtual ~PasswordKeyring() = default;
  // Creates or replaces the item.
  virtual KeyringResult Store(const std::string& profile, const std::string& account, const std::string& secret) = 0;
  virtual KeyringResult Lookup(const std::string& profile, const std::string& account, std::string& secret) = 0;
  // Removing an item that does not exist is Done.
  virtual KeyringResult Remove(const std::string& profile, const std::string& account) = 0;
};

// The Secret Service of the session bus, through libsecret.
class SecretServiceKeyring : public PasswordKeyring {
 public:
  KeyringResult Store(const std::string& profile, const std::string& account, const std::string& secret) override;
  KeyringResult Lookup(const std::string& profile, const std::string& account, std::string& secret) override;
  KeyringResult Remove(const std::string& profile, const std::string& account) override;
};

// The keyring the settings use; none (nullptr) unless the program entry sets one, so that tools and
// tests keep passwords in the profile as before.
PasswordKeyring* CurrentKeyring();
void SetCurrentKeyring(PasswordKeyring* keyring);

// The name a profile file goes by in the keyring: its absolute path, so that profiles of the same
// name in two data directories stay apart.
std::string KeyringProfileName(const std::string& profileFile);

}  // namespace desktop
