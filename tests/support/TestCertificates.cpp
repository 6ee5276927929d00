/*
 * Builds a test authority, a server certificate it signs, and a self-signed stranger certificate
 * by running the openssl program in a private TempDir. Every openssl call goes through Openssl,
 * which stores the error text in m_problem on a nonzero exit. Make chains the steps with &&, so
 * the first failure stops the rest and its message is kept. Fingerprint asks openssl for a SHA-256
 * fingerprint and keeps the text after '='.
 */
#include "support/TestCertificates.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ProgramRun.h"

namespace testing_support {
namespace {
constexpr const char* kOpenssl = "/usr/bin/openssl";
// Used both in server.ext for the signed certificate and with -addext for the stranger, so both
// certificates cover the same names.
constexpr const char* kNames = "subjectAltName=IP:127.0.0.1,DNS:localhost";
}  // namespace

TestCertificates::TestCertificates() = default;

bool TestCertificates::Openssl(const std::vector<std::string>& args) {
  const ProgramOutcome outcome = ProgramRun(kOpenssl).Args(args).Run();
  if (outcome.exitCode == 0) return true;
  m_problem = "openssl failed: " + outcome.errorText;
  return false;
}

bool TestCertificates::Make() {
  if (::access(kOpenssl, X_OK) != 0) {
    m_problem = "openssl is not installed (scripts/install-deps installs it)";
    return false;
  }
  // The servers read the files as their own unprivileged users.
  ::chmod(m_dir.Path().c_str(), 0755);
  std::ofstream(m_dir / "server.ext") << kNames << "\nextendedKeyUsage=serverAuth\n";
  const std::vector<std::string> newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // Puts the key options right after the subcommand: {"req","-x509",...} becomes
  // {"req","-newkey","ec",...,"-nodes","-x509",...}; -nodes leaves the key unencrypted.
  const auto with = [&newKey](std::vector<std::string> args) {
    args.insert(args.begin() + 1, newKey.begin(), newKey.end());
    return args;
  };
  // Order matters: the authority must exist before the server request is signed with ca.key.
  const bool made =
      Openssl(with({"req", "-x509", "-keyout", m_dir / "ca.key", "-out", AuthorityFile(), "-days", "2", "-subj",
                    "/CN=Ostrail test authority"})) &&
      Openssl(with({"req", "-keyout", ServerKey(), "-out", m_dir / "server.csr", "-subj", "/CN=localhost"})) &&
      Openssl({"x509", "-req", "-in", m_dir / "server.csr", "-CA", AuthorityFile(), "-CAkey", m_dir / "ca.key",
               "-CAcreateserial", "-out", ServerCertificate(), "-days", "2", "-extfile", m_dir / "server.ext"}) &&
      Openssl(with({"req", "-x509", "-keyout", StrangerKey(), "-out", StrangerCertificate(), "-days", "2", "-subj",
                    "/CN=localhost", "-addext", kNames}));
  if (!made) return false;
  // Keys are made readable by others so servers running as their own users can load them.
  for (const std::string& file : {ServerKey(), StrangerKey()}) ::chmod(file.c_str(), 0644);
  return true;
}

std::string TestCertificates::Fingerprint(const std::string& certificateFile) const {
  const ProgramOutcome outcome =
      ProgramRun(kOpenssl).Args({"x509", "-in", certificateFile, "-noout", "-fingerprint", "-sha256"}).Run();
  // "sha256 Fingerprint=AB:CD:...\n"
  const std::size_t equals = outcome.outputText.find('=');
  // An openssl failure or output without '=' gives an empty string.
  if (outcome.exitCode != 0 || equals == std::string::npos) return {};
  std::string text = outcome.outputText.substr(equals + 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace testing_support
