#pragma once
// Filling the print templates ("printer.tf" for formatted, "draft.tf" for draft printing) with one
// message. A template line that begins with "$header" or "$Body" stands for the message's header or
// body; every other line is copied after its macro words are expanded.
#include <istream>
#include <string>
#include <string_view>

#include "store/MacroWords.h"

namespace store {
class MailMessage;
}

namespace work {

// Draft text is wrapped at the width of a line printer.
inline constexpr int kDraftColumns = 80;
// Longest template line; a longer one is cut and its rest read as a line of its own.
inline constexpr std::size_t kTemplateLineCapacity = 620;

enum class PrintStyle {
  Rtf,    // header and body escaped for RTF, each line a paragraph
  Draft,  // header and body re-wrapped at kDraftColumns, written as they stand
};

// The text as RTF: a tab becomes "\tab ", a line feed "\par " and a line feed, "\", "{" and "}" get a
// backslash before them; a closing "\par " follows the whole text. Nothing in `text` can open a
// group or form a control word.
std::string RtfEscaped(std::string_view text);

// Reads `templ` line by line and returns the filled document. The "$header" and "$Body" lines are
// recognised on the template's own text, so a value from the mail that expands to "$Body" is just
// text. In RTF style, every character that did not come from the template itself (values from the
// mail, the user's data, the date) is escaped as RTF, so that a subject like "}{\page" is printed, not
// obeyed. `words.source` should be the message printed.
std::string FillPrintTemplate(std::istream& templ, const store::MailMessage& message, const store::MacroContext& words,
                              PrintStyle style, store::MacroState& state);

}  // namespace work
