#pragma once
// Re-wrapping of message text in place. Used for outgoing text, for quoted replies and for draft
// printing; the text's length never changes because only blanks and line feeds trade places.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Mode 2 (and 0, which means the same) joins the lines of a paragraph before wrapping; any other
// mode keeps the text's own line breaks and re-joins only breaks this pass inserted itself.
inline constexpr int kReflowJoinParagraphs = 2;
inline constexpr int kReflowKeepLineBreaks = 1;
inline constexpr int kDefaultReflowWidth = 76;

// True when `text` starts with a quoted line: a ">" or "|", a "}" or "]" after "{" or "[", or a
// control or line-drawing character within its first six characters. Runs of identical
// line-drawing characters (a box border) are not quoting.
bool IsQuotedLine(std::string_view text);

// Wraps the first `length` characters of `text` at `width` columns (width 0 or less counts as
// width + 76). Quoted lines, lines that end paragraphs and everything from the signature separator
// on stay as they are.
void Reflow(std::string& text, std::size_t length, int width, int mode);

}  // namespace text
