#include "support/SmtpSink.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {
constexpr const char* kProgram = "/usr/sbin/smtp-sink";
}  // namespace

SmtpSink::SmtpSink() = default;

SmtpSink::~SmtpSink() { m_process.Stop(); }

bool SmtpSink::Start(const std::vector<std::string>& extraOptions) {
  if (::access(kProgram, X_OK) != 0) {
    m_problem = "smtp-sink is not installed (scripts/install-deps installs postfix)";
    return false;
  }
  const fs::path dumps = fs::path(m_dir.Path()) / "dumps";
  fs::create_directories(dumps);
  std::vector<std::string> argv{kProgram};
  if (::geteuid() == 0) {
    // smtp-sink will not run as root; it writes its files as the user it switches to.
    ::chmod(m_dir.Path().c_str(), 0755);
    ::chmod(dumps.c_str(), 0777);
    argv.insert(argv.end(), {"-u", "nobody"});
  }
  argv.insert(argv.end(), {"-d", (dumps / "mail.").string(), "-h", "sink.test"});
  argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
  m_port = ScriptedServer::UnusedPort();
  argv.insert(argv.end(), {"127.0.0.1:" + std::to_string(m_port), "10"});
  if (!m_process.Start(argv, m_port)) {
    m_problem = "smtp-sink did not start";
    return false;
  }
  return true;
}

std::vector<std::string> SmtpSink::Transactions() const {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(fs::path(m_dir.Path()) / "dumps")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // smtp-sink creates the file when the transaction begins and ends it with an empty line once
    // the message is whole: one still being written is not a transaction yet.
    const std::string dump = text.str();
    if (dump.size() < 2 || dump.compare(dump.size() - 2, 2, "\n\n") != 0) continue;
    result.push_back(dump);
  }
  return result;
}

}  // namespace testing_support
