#pragma once
// Postfix's smtp-sink as a test SMTP server on a free high port of 127.0.0.1: it accepts mail and
// writes each transaction to a file in a private directory (envelope as "X-" lines, then the
// message). Options make it drop the connection (-q) or refuse commands (-r 4xx, -f 5xx).
#include <cstdint>
#include <string>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace testing_support {

class SmtpSink {
 public:
  SmtpSink();
  ~SmtpSink();

  // extraOptions go before the address, e.g. {"-f", "RCPT"}.
  bool Start(const std::vector<std::string>& extraOptions = {});
  const std::string& Problem() const { return m_problem; }
  std::uint16_t Port() const { return m_port; }

  // The dumped transactions (one file each) in no particular order.
  std::vector<std::string> Transactions() const;

 private:
  TempDir m_dir;
  ServerProcess m_process;
  std::uint16_t m_port = 0;
  std::string m_problem;
};

}  // namespace testing_support
