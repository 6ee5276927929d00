#pragma once
// What the header dialog and the send step decide about a message being written, apart from the
// widgets: the dialog's starting values, applying its values to a message, the outgoing text and
// the new outbox file.
#include <optional>
#include <string>
#include <string_view>

#include "kit/Clock.h"
#include "store/MailList.h"
#include "store/MailMessage.h"
#include "store/SenderSettings.h"

namespace compose {

// The header dialog's modes.
enum class HeaderMode { NewOrReply = 1, Edit = 2, Forward = 100 };

// The fields and flags of the header dialog.
struct HeaderValues {
  std::string to;
  std::string cc;
  std::string bcc;
  std::string subject;
  std::string inReplyTo;  // carried through; no field shows it
  bool quote = false;
  bool sendNow = false;
  bool keepCopy = false;
  bool requestReceipt = false;
  std::string templateName;
  bool forwardWhole = false;  // forward mode: the message goes along as it came, not quoted
};

// The settings the dialog starts from when it has no message.
struct HeaderDefaults {
  bool sendImmediately = false;
  bool saveOutgoing = false;
  bool returnReceipt = false;
  bool quoteOnReply = false;
};

// "Re: " before a subject that does not begin with "RE:" in any letter case; an empty subject
// stays empty.
std::string ReplySubject(std::string_view subject);

// The dialog's first values for a message (or none for a brand-new one) in a mode: the subject
// gets "Re: " in mode 1, addressees start empty in forward mode, the flags come from the message
// or the defaults, and quoting is on in modes 1 and 100 with a message when the defaults say so.
// The template is left for the dialog to choose.
HeaderValues InitialHeaderValues(store::MailMessage* message, HeaderMode mode, const HeaderDefaults& defaults);

// Composes the message's header from the values (every field made one line: nothing typed adds a
// header line) and sets its receipt, keep-copy and send-now flags.
void ApplyHeaderValues(store::MailMessage& message, const HeaderValues& values, const store::SenderSettings& sender,
                       kit::Clock& clock = kit::DefaultClock());

// A selection of the message pane is quoted instead of the whole body only when it is longer than
// this many characters: a shorter one is taken for a slip of the mouse.
inline constexpr std::size_t kQuoteSelectionThreshold = 40;

enum class HeaderInText { No, Yes };
enum class Reformat { No, Yes };

// The written message as it goes out: with HeaderInText::No the text is the body alone and the
// message's own header is kept; with Yes the text holds the header too. With Reformat::Yes the body
// is re-wrapped to `wrapColumn` (0 meaning 76) in paragraph mode.
void FinishWrittenMessage(store::MailMessage& message, std::string_view text, HeaderInText headerInText,
                          Reformat reformat, int wrapColumn);

// Writes the message into a new outbox file beside the outbox index (named from the clock, kind
// "OUT", created exclusively and flushed to disk with its directory) and appends its entry to the
// list. Returns the entry, or null with `problem` saying what failed; a file that was made but
// could not be listed is removed again, so no half of a message is left behind.
store::MailEntry* StoreOutgoingMessage(store::MailList& outbox, const store::MailMessage& message,
                                       std::string& problem, kit::Clock& clock = kit::DefaultClock());

}  // namespace compose
