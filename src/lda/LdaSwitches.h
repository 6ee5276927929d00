#pragma once
// The agent's command line: switches first ("/" or "-" and a letter in any case), then exactly one
// argument, the recipient's user name.
#include <optional>
#include <string>
#include <vector>

namespace lda {

enum class DeliveryMode { Simple, UserMap };

struct LdaOptions {
  bool debug = false;
  bool verbose = false;
  DeliveryMode mode = DeliveryMode::Simple;
  std::optional<std::string> mapPath;    // switch A; otherwise the "mailaddr" the agent finds
  std::optional<std::string> inputPath;  // switch F; otherwise standard input
  // Everything after the switches. A switch given after the user name lands here too, so that it
  // spoils the count instead of being taken silently.
  std::vector<std::string> arguments;

  bool HasOneUser() const { return arguments.size() == 1; }
  const std::string& User() const { return arguments.front(); }
};

// `args` excludes the program name. Unknown switch letters are accepted and ignored.
LdaOptions ParseSwitches(const std::vector<std::string>& args);

}  // namespace lda
