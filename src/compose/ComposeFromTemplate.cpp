#include "compose/ComposeFromTemplate.h"

#include <algorithm>

#include "compose/TemplateStore.h"
#include "store/DecodedMessage.h"
#include "text/Reflow.h"

namespace compose {
namespace {

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where to cut `line` to at most `limit` bytes. A cut through a well-formed UTF-8 character moves
// before it: half a character would make the whole reply invalid UTF-8. Other bytes (Latin-1 text)
// are cut exactly at the limit.
std::size_t CutPosition(std::string_view line, std::size_t limit) {
  if (line.size() <= limit) return line.size();
  std::size_t start = limit;
  while (start > 0 && limit - start < 3 && IsContinuation(static_cast<unsigned char>(line[start]))) --start;
  if (start == limit) return limit;
  std::size_t length = SequenceLength(static_cast<unsigned char>(line[start]));
  if (length == 0 || start + length <= limit || start + length > line.size()) return limit;
  for (std::size_t i = start + 1; i < start + length; ++i)
    if (!IsContinuation(static_cast<unsigned char>(line[i]))) return limit;
  return start;
}

bool IsSignatureSeparator(std::string_view line) { return line == "-- "; }

}  // namespace

void AppendQuotedText(std::string& output, std::string text, std::string_view prefix, int width, QuoteEnd end) {
  if (width <= 0) width += text::kDefaultReflowWidth;
  text::Reflow(text, text.size(), width - static_cast<int>(prefix.size()), text::kReflowJoinParagraphs);
  const std::size_t limit = static_cast<std::size_t>(std::clamp(width, 1, kMaxQuoteWidth));

  std::string_view rest(text);
  while (!rest.empty()) {
    std::size_t lineFeed = rest.find('\n');
    std::string_view line = rest.substr(0, lineFeed);
    rest = lineFeed == std::string_view::npos ? std::string_view() : rest.substr(lineFeed + 1);
    if (line.empty()) {
      output += '\n';
      continue;
    }
    if (end == QuoteEnd::AtSignature && IsSignatureSeparator(line)) {
      output += '\n';
      return;
    }
    // Today's paragraphs often arrive as one long line: what does not fit goes on the next line.
    do {
      std::size_t cut = CutPosition(line, limit);
      std::size_t next = cut;
      if (cut < line.size()) {
        std::size_t blank = line.substr(0, cut + 1).find_last_of(' ');
        if (blank != std::string_view::npos && blank > 0) cut = blank, next = blank + 1;
      }
      if (cut == 0) cut = next = std::min(line.size(), limit);  // never a line that makes no progress
      output += prefix;
      std::size_t start = output.size();
      output += line.substr(0, cut);
      std::replace(output.begin() + static_cast<std::ptrdiff_t>(start), output.end(), '\r', ' ');
      output += '\n';
      line = line.substr(next);
    } while (!line.empty());
  }
}

void ComposeFromTemplate(store::MailMessage& target, store::MailMessage& source, const ComposeRequest& request) {
  // Re-wrapping works on a copy: the message answered (or the text selected in it) stays as it is
  // shown and stored.
  // MIME mail is quoted as its reader sees it: the decoded text, not base64 lines or markup.
  std::string quote =
      request.selection && !request.selection->empty() ? *request.selection : store::QuotableText(source);
  target.body.clear();

  TemplateStore* templates = request.section ? RegisteredTemplates() : nullptr;
  int result = kSectionNotFound;
  if (templates)
    result = templates->ApplySection(source, target.body, *request.section, SectionPart::First, request.newMessage,
                                     request.words);

  // An unreadable template (-1) leaves the quote out as well.
  const bool noQuote = result == kTemplateUnreadable || (result & kSectionNoQuote) != 0;
  if (!noQuote && request.newMessage == NewMessage::No && !quote.empty() && request.quotePrefix)
    AppendQuotedText(target.body, std::move(quote), *request.quotePrefix, request.width, request.quoteEnd);

  if (templates)
    templates->ApplySection(source, target.body, *request.section, SectionPart::Second, request.newMessage,
                            request.words);
}

}  // namespace compose
