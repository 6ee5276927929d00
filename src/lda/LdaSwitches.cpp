/*
 * Reads the leading switches into LdaOptions and keeps the rest as arguments. A switch's letter is
 * its second character in upper case.
 */
#include "lda/LdaSwitches.h"

#include <cctype>

namespace lda {
namespace {

// A lone "-" or "/" also counts as a switch, with no letter, and is ignored.
bool IsSwitch(const std::string& arg) { return !arg.empty() && (arg[0] == '/' || arg[0] == '-'); }

// The rest of a switch from its third character; an empty rest means the switch names nothing.
std::optional<std::string> SwitchValue(const std::string& arg) {
  if (arg.size() <= 2) return std::nullopt;
  return arg.substr(2);
}

}  // namespace

LdaOptions ParseSwitches(const std::vector<std::string>& args) {
  LdaOptions options;
  std::size_t i = 0;
  // Scanning stops at the first non-switch: "-d joe -v" leaves {"joe", "-v"}, which HasOneUser
  // rejects.
  for (; i < args.size() && IsSwitch(args[i]); ++i) {
    const std::string& arg = args[i];
    // "/aMap" gives letter 'A' and the value "Map".
    char letter = arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : '\0';
    switch (letter) {
      // A bare "-A" resets mapPath, undoing an earlier A.
      case 'A': options.mapPath = SwitchValue(arg); break;
      case 'D': options.debug = true; break;
      case 'F': options.inputPath = SwitchValue(arg); break;
      case 'P': options.mode = DeliveryMode::UserMap; break;
      case 'S': options.mode = DeliveryMode::Simple; break;
      case 'V': options.verbose = true; break;
      default: break;
    }
  }
  options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

}  // namespace lda
