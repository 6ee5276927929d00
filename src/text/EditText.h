#pragma once
// The text transformations of the text pane's edit commands, on the text as bytes. Each returns the
// new text; line ends are LF (CRs are what "remove CR's" takes out).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace text {

// Spaces a Tab inserts at a 0-based column: up to the next multiple of four, four at one.
int TabSpaces(int column);

// Joins the lines of each paragraph: a single line end becomes a blank, runs of two or more line
// ends stay as they are, CRs are dropped, and leading blanks of the text and of every joined line
// go. A joined line that ended in "." before a line that started with a blank keeps two blanks.
std::string JoinLines(std::string_view text);

// The text re-wrapped for quoting (width `wrapColumn` − prefix length − 1, paragraphs joined), each
// line preceded by `prefix` and ended by LF. An empty line stays empty, without the prefix; a last
// line without LF is quoted whole.
std::string QuoteText(std::string_view text, std::string_view prefix, int wrapColumn);

// Joined as JoinLines does, then wrapped at `width` columns.
std::string RewrapText(std::string_view text, int width);
// Re-wrapped to `width` − `spaces`, then every line but an empty one indented by `spaces` blanks.
std::string IndentText(std::string_view text, int width, int spaces);

// The [begin, end) of the word at `pos` in `line`: the run of characters 33 to 127 around `pos`, or
// the run after it when `pos` stands on another character (empty at the end of the line).
std::pair<std::size_t, std::size_t> WordAt(std::string_view line, std::size_t pos);

}  // namespace text
