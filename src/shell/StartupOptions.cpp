/*
 * Turns command-line arguments into a StartupOptions record and checks numeric values against
 * their ranges. The global switch for automatic work is defined here and starts on.
 */
#include "shell/StartupOptions.h"

#include <cctype>
#include <charconv>

#include "kit/Trace.h"

namespace shell {

std::atomic<bool> automaticWork{true};

namespace {

// The number at the start of the value, when it lies in [low, high].
bool ReadNumber(const std::string& value, long low, long high, long& out) {
  long n = 0;
  // from_chars reads only the leading digits, so "12pt" gives 12, while "pt" or "+5" fails; on any
  // failure `out` is left unchanged.
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end == value.data() || n < low || n > high) return false;
  out = n;
  return true;
}

}  // namespace

StartupOptions ParseCommandLine(const std::vector<std::string>& args) {
  StartupOptions options;
  for (const auto& arg : args) {
    // Arguments shorter than two characters or without a "/" or "-" prefix are skipped. A later
    // option with the same letter overrides an earlier one.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
    char letter = char(std::toupper(static_cast<unsigned char>(arg[1])));
    std::string value = arg.substr(2);
    long n = 0;
    switch (letter) {
      case '-':
        options.startMinimised = true;
        break;
      case 'F':
        // "-F300" is out of range, so fontSize stays 0 and fontSizeGiven stays false.
        if (ReadNumber(value, 1, 255, n)) {
          options.fontSize = std::uint16_t(n);
          options.fontSizeGiven = true;
        }
        break;
      case 'I':
        // An empty value keeps the default file name.
        if (!value.empty()) options.programProfile = value;
        break;
      case 'L':
        options.traceLog = true;
        break;
      case 'M':
        if (!value.empty()) options.userProfileFile = value;
        break;
      case 'P':
        // A port outside 1–65535 would only make every check fail; keep the default instead.
        if (ReadNumber(value, 1, 65535, n)) options.popPort = std::uint16_t(n);
        break;
      case 'S':
        // Only this record's field changes, not the global switch.
        options.automaticWork = false;
        break;
      case 'T':
        options.noToolbar = true;
        break;
      case 'V':
        options.noRtfViewer = true;
        break;
      default:
        break;
    }
  }
  return options;
}

}  // namespace shell
