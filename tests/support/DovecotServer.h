#pragma once
// A private Dovecot POP3 server for end-to-end tests: its own configuration, run and state
// directories and log in a temporary directory, one user with a maildir owned by an unprivileged
// account, listening on a free high port of 127.0.0.1. Needs root (Dovecot drops to the mail
// user's id) and the dovecot-pop3d package.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace testing_support {

class DovecotServer {
 public:
  static constexpr const char* kUser = "ostrtest";
  static constexpr const char* kPassword = "pop-Secret7";

  // A server that speaks TLS: POP3 with STLS on Port(), POP3S on SecurePort() and, with a relay
  // port, the submission service (STARTTLS on SubmissionPort(), TLS from the first byte on
  // SubmissionsPort(), AUTH with the mechanisms given) passing the mail it takes on to that port.
  // Logging in is refused outside TLS.
  struct Tls {
    std::string certificateFile;
    std::string keyFile;
    std::uint16_t relayPort = 0;
    std::string mechanisms = "plain login cram-md5 scram-sha-256";
    // Logging in without TLS allowed too (for measuring plain and secure fetches side by side).
    bool clearLogins = false;
  };

  DovecotServer();
  ~DovecotServer();

  // False with Problem() telling why when the server cannot run here.
  bool Start();
  bool Start(const Tls& tls);
  std::uint16_t SecurePort() const { return m_securePort; }
  std::uint16_t SubmissionPort() const { return m_submissionPort; }
  std::uint16_t SubmissionsPort() const { return m_submissionsPort; }
  const std::string& Problem() const { return m_problem; }
  std::uint16_t Port() const { return m_port; }

  // Replaces the mailbox with these messages, in this order (message 1 first). Dovecot's own
  // list of unique ids and its indexes go too, so that it sees a fresh mailbox.
  void Fill(const std::vector<std::string>& messages);
  std::string LogText() const;
  // The messages the mailbox holds now, read from the maildir itself rather than over POP3.
  std::size_t StoredCount() const;

 private:
  TempDir m_dir;
  ServerProcess m_process;
  std::uint16_t m_port = 0;
  std::uint16_t m_securePort = 0;
  std::uint16_t m_submissionPort = 0;
  std::uint16_t m_submissionsPort = 0;
  std::string m_problem;
};

}  // namespace testing_support
