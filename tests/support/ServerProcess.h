#pragma once
// A real server program started for a test: it runs until Stop() or destruction, and dies with the
// test program where the system allows (a parent-death signal), so that a crashed test leaves no
// server behind on its port.
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the program and waits until something answers on 127.0.0.1:port. False (and the program
  // stopped) when it could not start or never answered.
  bool Start(const std::vector<std::string>& argv, std::uint16_t port,
             std::chrono::milliseconds patience = std::chrono::seconds(20));
  void Stop();
  bool Running() const { return m_pid > 0; }

  // Whether a connection to 127.0.0.1:port is accepted right now.
  static bool Answers(std::uint16_t port);
  // Whether a connection to the local socket at `socketPath` is accepted right now.
  static bool AnswersAt(const std::string& socketPath);

 private:
  pid_t m_pid = -1;
};

}  // namespace testing_support
