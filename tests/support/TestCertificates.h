#pragma once
// Certificates made for one test run with the openssl program: an authority of the test's own, a
// server certificate it signed for 127.0.0.1 and localhost, and a second server certificate for the
// same names that no authority signed (a stranger's, or a server's after a change).
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testing_support {

class TestCertificates {
 public:
  TestCertificates();
  // False with Problem() telling why when openssl is missing or failed.
  bool Make();
  const std::string& Problem() const { return m_problem; }

  std::string AuthorityFile() const { return m_dir / "ca.pem"; }
  std::string ServerCertificate() const { return m_dir / "server.pem"; }
  std::string ServerKey() const { return m_dir / "server.key"; }
  std::string StrangerCertificate() const { return m_dir / "stranger.pem"; }
  std::string StrangerKey() const { return m_dir / "stranger.key"; }
  // "AB:CD:…" of a certificate file, as the clients print it.
  std::string Fingerprint(const std::string& certificateFile) const;

 private:
  bool Openssl(const std::vector<std::string>& args);
  TempDir m_dir;
  std::string m_problem;
};

}  // namespace testing_support
