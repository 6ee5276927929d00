#pragma once
// Runs a built program as a black box: given arguments, environment and standard input, it
// returns the exit code and what the program wrote to its error stream.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  int exitCode = -1;  // -1 when the program did not exit normally or ran past the time limit
  bool timedOut = false;
  std::string errorText;
  std::string outputText;
};

class ProgramRun {
 public:
  explicit ProgramRun(std::string program) : m_program(std::move(program)) {}

  ProgramRun& Args(std::vector<std::string> args) {
    m_args = std::move(args);
    return *this;
  }
  ProgramRun& Input(std::string text) {
    m_input = std::move(text);
    return *this;
  }
  // Sets (a value) or removes (nullopt) one variable of the inherited environment.
  ProgramRun& Env(const std::string& name, std::optional<std::string> value) {
    m_env[name] = std::move(value);
    return *this;
  }
  // A safety net against a hung program, not a speed check: the program is killed after this.
  ProgramRun& TimeLimit(std::chrono::milliseconds limit) {
    m_limit = limit;
    return *this;
  }

  ProgramOutcome Run() const;

 private:
  std::string m_program;
  std::vector<std::string> m_args;
  std::string m_input;
  std::map<std::string, std::optional<std::string>> m_env;
  std::chrono::milliseconds m_limit{60000};
};

}  // namespace testing_support
