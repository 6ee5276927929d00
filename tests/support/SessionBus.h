#pragma once
// A private D-Bus session bus for one test, as dbus-run-session makes one: its own dbus-daemon on a
// socket in a temporary directory, stopped (and gone with the test program) afterwards. Desktop
// services a test needs (a notification listener, a keyring) are started on it; none is started on
// demand.
#include <string>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace testing_support {

class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // False when dbus-daemon is missing or did not come up.
  bool Running() const { return !m_address.empty(); }
  // The bus address for DBUS_SESSION_BUS_ADDRESS or a direct connection.
  const std::string& Address() const { return m_address; }
  const TempDir& Directory() const { return m_dir; }

 private:
  TempDir m_dir;
  pid_t m_pid = -1;
  std::string m_address;
};

}  // namespace testing_support
