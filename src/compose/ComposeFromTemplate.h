#pragma once
// The body of a reply, forward or new message: the first part of a template section, the quoted
// text of the message answered, and the section's second part.
#include <optional>
#include <string>
#include <string_view>

#include "compose/TemplateLine.h"
#include "store/MacroWords.h"
#include "store/MailMessage.h"

namespace compose {

// Quoted lines hold at most this many characters whatever the width; forwarding asks for a width
// far beyond it so that only this limit applies.
inline constexpr int kMaxQuoteWidth = 198;
inline constexpr int kForwardWidth = 10000;

// A reply may leave the answered message's signature out; a forward passes the whole message on.
enum class QuoteEnd { AtSignature, Whole };

struct ComposeRequest {
  std::optional<std::string> quotePrefix;  // none: the message is not quoted; "" quotes without a prefix
  int width = 76;                          // 0 or less counts as that plus 76, as in re-wrapping
  std::optional<std::string> section;      // none: no template
  NewMessage newMessage = NewMessage::No;
  std::optional<std::string> selection;    // quoted instead of the whole body when not empty
  QuoteEnd quoteEnd = QuoteEnd::AtSignature;
  store::MacroContext words;               // the user's settings for macro words
};

// Replaces the target's body. The "Templates" store supplies the section; without it, or without a
// section name, the body is the quoted text alone. The source message is left as it is.
void ComposeFromTemplate(store::MailMessage& target, store::MailMessage& source, const ComposeRequest& request);

// Appends `text` quoted: re-wrapped to the width less the prefix, each line then with the prefix and
// at most min(width, 198) characters of its own, CR shown as a blank. A line longer than that goes
// on over further lines, each with the prefix (broken after its last blank within the limit, else
// at the limit): nothing of the text is dropped. Empty lines stay empty. With QuoteEnd::AtSignature
// a signature separator line ("-- ") ends the quote with an empty line.
void AppendQuotedText(std::string& output, std::string text, std::string_view prefix, int width,
                      QuoteEnd end = QuoteEnd::AtSignature);

}  // namespace compose
