/*
 * Fills a print template line by line: a line opening with "$header" or "$body" (any case) is
 * replaced by the whole message header or body, and every other line goes through macro expansion.
 * RTF style escapes the mail's text but leaves the template's own RTF codes as written; draft
 * style re-wraps header and body and copies expanded lines unchanged.
 */
#include "work/PrintTemplate.h"

#include "store/AsciiCase.h"
#include "store/MailMessage.h"
#include "store/TextLines.h"
#include "text/Reflow.h"

namespace work {
namespace {

// A prefix test that ignores ASCII case, so "$Body", "$BODY" and "$bodytext" all match "$body".
bool StartsWithWord(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && store::EqualsIgnoringCase(line.substr(0, word.size()), word);
}

void AppendRtfChar(std::string& out, char c) {
  switch (c) {
    case '\t':
      out += "\\tab ";
      break;
    case '\n':
      out += "\\par \n";
      break;
    case '\\':
    case '{':
    case '}':
      out += '\\';
      out += c;
      break;
    default:
      out += c;
  }
}

std::string DraftText(std::string text) {
  text::Reflow(text, text.size(), kDraftColumns, text::kReflowKeepLineBreaks);
  return text;
}

}  // namespace

std::string RtfEscaped(std::string_view text) {
  std::string out;
  // Reserves about an eighth extra for the backslashes and control words that the escapes add.
  out.reserve(text.size() + text.size() / 8 + 8);
  for (char c : text) AppendRtfChar(out, c);
  out += "\\par \n";
  return out;
}

std::string FillPrintTemplate(std::istream& templ, const store::MailMessage& message, const store::MacroContext& words,
                              PrintStyle style, store::MacroState& state) {
  std::string out;
  std::string line;
  while (store::ReadTextLine(templ, line, kTemplateLineCapacity) == 0) {
    if (StartsWithWord(line, "$header") || StartsWithWord(line, "$body")) {
      const std::string& part = StartsWithWord(line, "$header") ? message.header : message.body;
      out += style == PrintStyle::Rtf ? RtfEscaped(part) : DraftText(part);
      continue;
    }
    store::MacroLine expanded = store::ExpandMacroLine(line, words, state);
    if (style == PrintStyle::Rtf) {
      for (std::size_t i = 0; i < expanded.Size(); ++i) {
        char c = expanded.Text()[i];
        // Only template characters pass unescaped, so the template's RTF codes stay live while
        // every expanded value is escaped.
        if (expanded.Origin(i) == store::TextOrigin::Template)
          out += c;
        else
          AppendRtfChar(out, c);
      }
    } else {
      out += expanded.Text();
    }
    out += '\n';
  }
  return out;
}

}  // namespace work
