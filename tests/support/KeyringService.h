#pragma once
// A desktop keyring for tests: gnome-keyring's Secret Service on a private session bus, its keyring
// files in a temporary home, unlocked with a test password given on its standard input. The bus
// becomes this process's session bus (DBUS_SESSION_BUS_ADDRESS), which the keyring client reads once
// per process: so there is one such keyring per test program, made on first use.
#include <string>

#include "support/SessionBus.h"

namespace testing_support {

class KeyringService {
 public:
  // Null when dbus-daemon or gnome-keyring-daemon is missing or did not come up.
  static KeyringService* Shared();

  const TempDir& Home() const { return m_home; }
  ~KeyringService();

 private:
  KeyringService() = default;
  bool Start();

  SessionBus m_bus;
  TempDir m_home;
  pid_t m_pid = -1;
};

}  // namespace testing_support
