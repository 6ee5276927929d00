#pragma once
// A message in memory: its header lines and its body, as stored in a message file.
#include <optional>
#include <string>
#include <string_view>

#include "store/SenderSettings.h"

namespace store {

class MailMessage {
 public:
  // Empty message; the send flags start from the user's settings.
  explicit MailMessage(const SenderSettings& settings = {});
  MailMessage(std::string header, std::string body, const SenderSettings& settings = {});

  // The message of one whole text, split at its first empty line.
  static MailMessage FromText(std::string_view text, const SenderSettings& settings = {});
  // The message stored in a file. A file that cannot be read gives an empty message that still
  // remembers the path. A quoted-printable ISO 8859-1 body is decoded.
  static MailMessage FromFile(const std::string& path, const SenderSettings& settings = {});

  // Replaces header and body by one whole text; a text without an empty line is all header.
  void ReplaceContent(std::string_view text);

  std::string header;  // header lines, each ended by LF, without the empty line
  std::string body;
  std::string bcc;  // set by TakeBccField
  std::optional<std::string> filePath;
  bool requestReceipt = false;
  bool sendNow = false;
  bool keepCopy = false;
  bool wasDecoded = false;
  long lastFieldPos = -1;  // where in `header` the field found last begins
};

// Splits a whole message text at its first empty line (LF LF or LF CR LF). The header keeps the LF
// that ends its last line. Returns false, leaving both parts untouched, when the text has no such
// break, or when its only LF LF break is its very end.
bool SplitMessageText(std::string_view text, std::string& header, std::string& body);

// Moves the Bcc field out of the header: `bcc` becomes its value and the header is cut where the
// Bcc line begins (it is always the last field). Returns `bcc`, empty when there was none.
const std::string& TakeBccField(MailMessage& message);

enum class StorePath { No, Yes };

// Writes header, an empty line (CR LF) and body, replacing the file. Without a path it writes to
// the message's own file when `store` is Yes; with StorePath::Yes a given path becomes the message's
// own. Returns 1 when written, 0 when there is no path or the file cannot be written.
int SaveMessageFile(MailMessage& message, const std::optional<std::string>& path, StorePath store);

}  // namespace store
