/*
 * Runs the delivery agent once. It parses the switches, finds the mail directory either through
 * the user map or from the ETC environment variable, opens the input, hands it to DeliverMessage
 * and turns each delivery status into an exit code and a message. The user count is checked before
 * any destination is chosen, and the hook starts only after DeliverMessage reports Delivered.
 * Messages carries every line of output to the one stream RunLda was given. RunLda wraps the run
 * so that running out of memory also ends in an exit code.
 */
#include "lda/LdaProgram.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "lda/Delivery.h"
#include "lda/Hook.h"
#include "lda/LdaSwitches.h"
#include "lda/ProgramDirectory.h"
#include "lda/UserMap.h"

namespace lda {
namespace {

// Leads the error lines written below.
constexpr const char* kPrefix = "    ostrlda:";
constexpr const char* kMapName = "mailaddr";

// Error always writes; Debug writes only with the D switch, adds the "  >> " lead and its own line
// end. Both flush at once, so nothing waits in the buffer when the process ends.
class Messages {
 public:
  Messages(std::FILE* out, bool debug) : m_out(out), m_debug(debug) {}

  // Argument 2 is the format and 3 the first value, counting the implicit this as 1, so the
  // compiler checks each call's format against its values.
  __attribute__((format(printf, 2, 3))) void Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(m_out, format, args);
    va_end(args);
    std::fflush(m_out);
  }

  __attribute__((format(printf, 2, 3))) void Debug(const char* format, ...) {
    if (!m_debug) return;
    std::fputs("  >> ", m_out);
    va_list args;
    va_start(args, format);
    std::vfprintf(m_out, format, args);
    va_end(args);
    std::fputc('\n', m_out);
    std::fflush(m_out);
  }

 private:
  std::FILE* m_out;
  bool m_debug;
};

// When exitCode is not kDelivered, no directory was found and Run returns that code; otherwise
// directory ends in "/".
struct Destination {
  int exitCode = kDelivered;
  std::string directory;
};

// The map named by the switch, else the first one present in `directories`; nothing when there is
// none at all.
std::optional<std::string> MapPath(const LdaOptions& options, const std::vector<std::string>& directories) {
  // A path given with A is used even when no file is there; fopen then reports it. A bare "-A"
  // leaves mapPath empty, so the search runs.
  if (options.mapPath) return options.mapPath;
  for (const std::string& directory : directories)
    if (std::string path = directory + kMapName; ::access(path.c_str(), F_OK) == 0) return path;
  return std::nullopt;
}

Destination ByUserMap(const LdaOptions& options, const std::vector<std::string>& directories, Messages& messages) {
  std::optional<std::string> located = MapPath(options, directories);
  if (!located) {
    // Every place looked at, so that whoever reads the transfer agent's log knows where to put it.
    std::string tried;
    // With "/usr/bin/" and "/home/u/.local/share/ostrail/" this gives "\"/usr/bin/mailaddr\",
    // \"/home/u/.local/share/ostrail/mailaddr\"".
    for (const std::string& directory : directories) tried += (tried.empty() ? "\"" : ", \"") + directory + kMapName + "\"";
    messages.Error("%s cfg file open failed: %s\n", kPrefix, tried.c_str());
    return {kMapFailed, {}};
  }
  const std::string& mapPath = *located;
  // The "e" mode asks glibc to open with O_CLOEXEC.
  std::FILE* map = std::fopen(mapPath.c_str(), "re");
  if (!map) {
    messages.Error("%s cfg file open failed: \"%s\"\n", kPrefix, mapPath.c_str());
    return {kMapFailed, {}};
  }
  messages.Debug("Checking for user: \"%s\"\n", options.User().c_str());
  // The lookup stops at the first matching line; the callback echoes each line read into the debug
  // output.
  MapLookup found = LookupUser(map, options.User(),
                               [&](const std::string& line) { messages.Debug("Config: \"%s\"", line.c_str()); });
  // Closed before the outcome is examined, so every return below leaves it closed.
  std::fclose(map);
  switch (found.outcome) {
    case MapLookup::Outcome::Matched:
      return {kDelivered, found.directory};
    case MapLookup::Outcome::Default:
      // The fallback still delivers and exits 0; the error line only records it in the log.
      messages.Error("%s Unknown user: \"%s\" (delivering to default user)\n", kPrefix, options.User().c_str());
      return {kDelivered, found.directory};
    case MapLookup::Outcome::ParseError:
      // The number counts every line read, comments and blank lines included.
      messages.Error("%s cfg parsing error - line %d \n", kPrefix, found.line);
      return {kMapFailed, {}};
    case MapLookup::Outcome::ReadError:
      messages.Error("%s cfg file open failed: \"%s\"\n", kPrefix, mapPath.c_str());
      return {kMapFailed, {}};
    case MapLookup::Outcome::NoEntry:
      break;
  }
  // A map without a single valid line has no default to fall back on.
  messages.Error("%s cfg file has no valid entry: \"%s\"\n", kPrefix, mapPath.c_str());
  return {kMapFailed, {}};
}

// An empty ETC counts as unset. ETC "/srv/etc" and "/srv/etc/" both give "/srv/etc/mail/".
Destination BySimpleMode(Messages& messages) {
  const char* etc = std::getenv("ETC");
  if (!etc || !*etc) {
    messages.Error("%s cannot deliver - ETC environment variable not set\n", kPrefix);
    return {kCannotDeliver, {}};
  }
  return {kDelivered, WithTrailingSlash(etc) + "mail/"};
}

int Run(int argc, char** argv, std::FILE* out) {
  // argv[0] is skipped when present; argc 0 gives no arguments.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  LdaOptions options = ParseSwitches(args);
  // Found once and used twice: for the map and later for the hook.
  const std::vector<std::string> directories = AgentFileDirectories(argc > 0 ? argv[0] : nullptr);
  Messages messages(out, options.debug);
  // The raw arguments are shown before any check, so a call that fails below can still be seen in
  // the debug output.
  for (int i = 0; i < argc; ++i) messages.Debug("argv[%d]: \"%s\"", i, argv[i]);

  // Fails on no argument and on more than one; the count goes into the message.
  if (!options.HasOneUser()) {
    messages.Error("%s no user specified (%d)\n", kPrefix, static_cast<int>(options.arguments.size()));
    return kNoUser;
  }
  const std::string& user = options.User();

  Destination destination =
      options.mode == DeliveryMode::UserMap ? ByUserMap(options, directories, messages) : BySimpleMode(messages);
  if (destination.exitCode != kDelivered) return destination.exitCode;
  messages.Debug("Message for %s delivered to user %s\n", user.c_str(), destination.directory.c_str());

  int input = STDIN_FILENO;
  std::string inputName = "stdin";
  // O_CLOEXEC keeps the file out of any child started while it is open.
  if (options.inputPath) {
    inputName = *options.inputPath;
    input = ::open(inputName.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
      messages.Error("%s open input file \"%s\" failed.\n", kPrefix, inputName.c_str());
      return kNoInput;
    }
  }
  messages.Debug("reading file: \"%s\"", inputName.c_str());

  // clock and staging keep their defaults, std::time and Staging::Unnamed.
  DeliveryRequest request;
  request.inputFd = input;
  request.directory = destination.directory;
  request.onNamed = [&](const std::string& path) { messages.Debug("Saving in \"%s\"", path.c_str()); };
  DeliveryResult result = DeliverMessage(request);
  // Standard input is never closed here; only a file this function opened.
  if (input != STDIN_FILENO) ::close(input);

  // ReadFailed and WriteFailed both end in 74, CreateFailed in 71 and NamesTaken in 73.
  switch (result.status) {
    case DeliveryStatus::Delivered:
      break;
    case DeliveryStatus::ReadFailed:
      messages.Error("%s error during GetLine: \"%s\"\n", kPrefix, inputName.c_str());
      messages.Debug("%s read_line failed (erc %d)", kPrefix, result.error);
      return kWriteFailed;
    case DeliveryStatus::WriteFailed:
      messages.Error("%s message file write failed: \"%s\"\n", kPrefix, result.path.c_str());
      messages.Debug("%s read_line failed (erc %d)", kPrefix, result.error);
      return kWriteFailed;
    case DeliveryStatus::CreateFailed:
      messages.Error("%s fopen failed: \"%s\"\n", kPrefix, result.path.c_str());
      return kCannotCreate;
    case DeliveryStatus::NamesTaken:
      messages.Error("%s unable to create message file \"%s\"\n", kPrefix, result.path.c_str());
      return kCannotDeliver;
  }

  messages.Debug("    delivered mail for %s to %s\n", user.c_str(), result.path.c_str());
  // Sent through Error so that it shows without the D switch.
  if (options.verbose) messages.Error("    delivered mail for %s to %s\n", user.c_str(), result.path.c_str());

  // The hook's start result is ignored, so the exit code stays kDelivered.
  std::string hook = FindHook(directories);
  if (!hook.empty()) StartHook(hook, user, result.path);
  return kDelivered;
}

}  // namespace

// Only std::bad_alloc is caught; it becomes kNoMemory (100).
int RunLda(int argc, char** argv, std::FILE* messages) {
  try {
    return Run(argc, argv, messages);
  } catch (const std::bad_alloc&) {
    // Nothing has been named yet when memory runs out while reading: no file is left.
    return kNoMemory;
  }
}

}  // namespace lda
