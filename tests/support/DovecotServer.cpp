/*
 * Runs a private Dovecot POP3 server from a temporary directory for end-to-end tests. Start checks
 * for the program and for root, creates the maildir and hands it to uid and gid 65534, and picks
 * unused ports. It writes a password file and dovecot.conf, adding POP3S and, with a relay port,
 * the submission service when a certificate is given. It then starts the server on the first port
 * and waits for the other listeners. Fill and StoredCount work on the maildir files directly, and
 * Fill chowns them again after writing.
 */
#include "support/DovecotServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

constexpr const char* kProgram = "/usr/sbin/dovecot";
constexpr uid_t kMailUid = 65534;  // nobody
constexpr gid_t kMailGid = 65534;  // nogroup

// chown results are not checked. The root is changed first, then every entry below it.
void ChownTree(const fs::path& root) {
  ::chown(root.c_str(), kMailUid, kMailGid);
  for (const auto& entry : fs::recursive_directory_iterator(root)) ::chown(entry.path().c_str(), kMailUid, kMailGid);
}

}  // namespace

DovecotServer::DovecotServer() = default;

DovecotServer::~DovecotServer() { m_process.Stop(); }

// A default Tls has an empty certificate path, so this starts a plain server.
bool DovecotServer::Start() { return Start(Tls{}); }

bool DovecotServer::Start(const Tls& tls) {
  if (::access(kProgram, X_OK) != 0) {
    m_problem = "Dovecot is not installed (scripts/install-deps installs dovecot-pop3d)";
    return false;
  }
  if (::geteuid() != 0) {
    m_problem = "Dovecot needs root here (it switches to the mail user's id)";
    return false;
  }
  // The mail user must be able to reach its maildir below the private directory.
  ::chmod(m_dir.Path().c_str(), 0755);
  const fs::path root = m_dir.Path();
  for (const char* sub : {"run", "state", "mail/Maildir/cur", "mail/Maildir/new", "mail/Maildir/tmp"}) {
    fs::create_directories(root / sub);
  }
  ChownTree(root / "mail");
  m_port = ScriptedServer::UnusedPort();
  // TLS is chosen by the certificate path alone. The submission service also needs a relay port.
  const bool secure = !tls.certificateFile.empty();
  if (secure) m_securePort = ScriptedServer::UnusedPort();
  if (secure && tls.relayPort) {
    if (::access("/usr/lib/dovecot/submission", X_OK) != 0) {
      m_problem = "Dovecot's submission service is not installed (scripts/install-deps installs dovecot-submissiond)";
      return false;
    }
    m_submissionPort = ScriptedServer::UnusedPort();
    m_submissionsPort = ScriptedServer::UnusedPort();
  }
  const std::string base = root.string();
  // The fields are user, scheme-tagged password, uid, gid, an empty field, home (base/mail) and
  // two empty fields.
  std::ofstream(root / "passwd") << kUser << ":{PLAIN}" << kPassword << ":" << kMailUid << ":" << kMailGid
                                 << "::" << base << "/mail::\n";
  std::ofstream config(root / "dovecot.conf");
  config << "instance_name = ostr-test-" << ::getpid() << "-" << m_port << "\n"
         << "base_dir = " << base << "/run\n"
         << "state_dir = " << base << "/state\n"
         << "log_path = " << base << "/dovecot.log\n"
         << "info_log_path = " << base << "/dovecot.log\n"
         << "listen = 127.0.0.1\n"
         << "protocols = pop3" << (m_submissionPort ? " submission" : "") << "\n";
  if (secure) {
    // With clearLogins, "ssl = yes" leaves plain logins open; otherwise "required" refuses them
    // outside TLS.
    config << (tls.clearLogins ? "ssl = yes\n" : "ssl = required\n")
           << "ssl_cert = <" << tls.certificateFile << "\n"
           << "ssl_key = <" << tls.keyFile << "\n"
           << "ssl_min_protocol = TLSv1.2\n"
           << "disable_plaintext_auth = " << (tls.clearLogins ? "no" : "yes") << "\n"
           << "auth_mechanisms = " << tls.mechanisms << "\n";
  } else {
    config << "ssl = no\n"
           << "disable_plaintext_auth = no\n"
           << "auth_mechanisms = plain\n";
  }
  config << "first_valid_uid = 1\n"
         << "first_valid_gid = 1\n"
         << "mail_location = maildir:" << base << "/mail/Maildir\n"
         << "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " << m_port
         << "\n  }\n";
  if (secure) {
    config << "  inet_listener pop3s {\n    address = 127.0.0.1\n    port = " << m_securePort
           << "\n    ssl = yes\n  }\n";
  }
  // This closes the pop3-login block, so the pop3s listener above must be written before it.
  config << "}\n";
  if (m_submissionPort) {
    config << "hostname = submission.test\n"
           << "submission_relay_host = 127.0.0.1\n"
           << "submission_relay_port = " << tls.relayPort << "\n"
           << "submission_relay_trusted = yes\n"
           << "service submission-login {\n  inet_listener submission {\n    address = 127.0.0.1\n    port = "
           << m_submissionPort << "\n  }\n"
           << "  inet_listener submissions {\n    address = 127.0.0.1\n    port = " << m_submissionsPort
           << "\n    ssl = yes\n  }\n}\n";
  }
  // The password and user lookups both read the same file.
  config << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << base << "/passwd\n}\n"
         << "userdb {\n  driver = passwd-file\n  args = username_format=%u " << base << "/passwd\n}\n";
  // Closing flushes the file before Dovecot reads it.
  config.close();
  if (!m_process.Start({kProgram, "-F", "-c", base + "/dovecot.conf"}, m_port)) {
    m_problem = "Dovecot did not start: " + LogText();
    return false;
  }
  // The process answered on its first port; the other listeners come up with it, but not at once.
  for (const std::uint16_t port : {m_securePort, m_submissionPort, m_submissionsPort}) {
    for (int tries = 0; port && !ServerProcess::Answers(port); ++tries) {
      if (tries == 200) {
        m_problem = "Dovecot does not answer on port " + std::to_string(port) + ": " + LogText();
        return false;
      }
      ::usleep(50'000);
    }
  }
  return true;
}

void DovecotServer::Fill(const std::vector<std::string>& messages) {
  const fs::path maildir = fs::path(m_dir.Path()) / "mail/Maildir";
  for (const char* sub : {"cur", "new", "tmp"}) {
    // The messages are cleared first, and then entries whose names start with "dovecot", so that
    // nothing from an earlier fill remains.
    for (const auto& entry : fs::directory_iterator(maildir / sub)) fs::remove(entry.path());
  }
  for (const auto& entry : fs::directory_iterator(maildir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("dovecot", 0) == 0) fs::remove_all(entry.path());
  }
  for (std::size_t i = 0; i < messages.size(); ++i) {
    char name[64];
    // For example, i = 0 gives "1000000000.M0P1.ostrtest" and i = 1 gives
    // "1000000001.M1P1.ostrtest", so the names sort in the order given.
    std::snprintf(name, sizeof name, "%010zu.M%zuP1.ostrtest", 1000000000 + i, i);
    std::ofstream(maildir / "new" / name, std::ios::binary) << messages[i];
  }
  // New files belong to root until this runs; it hands them to the mail user.
  ChownTree(maildir);
}

std::size_t DovecotServer::StoredCount() const {
  const fs::path maildir = fs::path(m_dir.Path()) / "mail/Maildir";
  std::size_t count = 0;
  for (const char* sub : {"cur", "new"})
    for (const auto& entry : fs::directory_iterator(maildir / sub)) count += entry.is_regular_file();
  return count;
}

// Empty until Dovecot has written a log.
std::string DovecotServer::LogText() const { return m_dir.Exists("dovecot.log") ? m_dir.Read("dovecot.log") : ""; }

}  // namespace testing_support
