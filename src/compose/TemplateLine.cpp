/*
 * Reads single lines of a template section after macro expansion: section headers by their
 * backquotes, directives and conditions by their leading words, and include names by what follows
 * "$file:". Each test of a directive or operator word also asks the MacroLine whether those
 * characters were written by the template, so text brought in from the received message never acts
 * as a word. ConditionHolds uppercases a copy of the line once and looks for its operator words in
 * it through FindTemplateWord.
 */
#include "compose/TemplateLine.h"

#include "store/AsciiCase.h"
#include "store/TextLines.h"

namespace compose {
namespace {

constexpr std::string_view kIf = "$if";
constexpr std::string_view kFile = "$file:";

// The first place where `word` stands in `upper` as template text.
std::size_t FindTemplateWord(const store::MacroLine& line, const std::string& upper, std::string_view word) {
  // The search goes on one character past each match, so a match that came from the message does
  // not hide a later one that the template wrote.
  for (std::size_t pos = upper.find(word); pos != std::string::npos; pos = upper.find(word, pos + 1))
    if (line.IsTemplateText(pos, word.size())) return pos;
  return std::string::npos;
}

bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

}  // namespace

bool IsSectionHeader(std::string_view line) {
  return !line.empty() && line[0] == '`' && line.find('`', 1) != std::string_view::npos;
}

std::string SectionName(std::string_view line) {
  std::size_t last = line.rfind('`');
  // A line with a single leading backquote has last 0 and gives an empty name, as does a line that
  // does not start with one.
  if (line.empty() || line[0] != '`' || last == 0 || last == std::string_view::npos) return {};
  return std::string(line.substr(1, last - 1));
}

bool StartsWithIgnoringCase(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && store::EqualsIgnoringCase(line.substr(0, word.size()), word);
}

bool IsDirective(const store::MacroLine& line, std::string_view word) {
  return StartsWithIgnoringCase(line.Text(), word) && line.IsTemplateText(0, word.size());
}

bool IsConditionLine(const store::MacroLine& line) {
  const std::string& text = line.Text();
  // A line of exactly "$if" has no room for a blank; otherwise the character after "$if" must be a
  // blank the template wrote, so "$iffy" is no condition.
  if (text.size() == kIf.size()) return IsDirective(line, kIf);
  return IsDirective(line, kIf) && text[kIf.size()] == ' ' && line.IsTemplateText(kIf.size(), 1);
}

bool ConditionHolds(const store::MacroLine& line, NewMessage isNew) {
  std::string upper = line.Text();
  for (char& c : upper) c = store::AsciiUpper(c);

  // "!NEW" contains "NEW" as well, so the inverting words are looked for only after "NEW" is
  // found. E.g. "$if not new" on a reply: holds starts false and "NOT" turns it true.
  if (FindTemplateWord(line, upper, "NEW") != std::string::npos) {
    bool holds = isNew == NewMessage::Yes;
    if (FindTemplateWord(line, upper, "!NEW") != std::string::npos ||
        FindTemplateWord(line, upper, "NOT") != std::string::npos)
      holds = !holds;
    return holds;
  }

  // Without an operator the operand starts after "$if ", at 4; "!" moves it just past the bang,
  // "NOT" just past its three letters. E.g. "$if !x" gives from 5, operand "x", not empty, so the
  // inverted test fails; a bare "$if" has from past its end, so it counts as empty and does not
  // hold.
  std::size_t from = kIf.size() + 1;
  bool inverted = true;
  if (std::size_t bang = FindTemplateWord(line, upper, "!"); bang != std::string::npos)
    from = bang + 1;
  else if (std::size_t nope = FindTemplateWord(line, upper, "NOT"); nope != std::string::npos)
    from = nope + 3;
  else
    inverted = false;
  // A condition of blanks only is as empty as none (trimming would keep its first blank).
  bool empty = from >= upper.size() || IsBlankText(std::string_view(upper).substr(from));
  return inverted ? empty : !empty;
}

std::optional<std::string> IncludeFileName(const store::MacroLine& line) {
  const std::string& text = line.Text();
  std::size_t from = kFile.size();
  while (from < text.size() && text[from] == ' ') ++from;
  // The check for mail text starts at the first character of the name.
  if (line.HasMailText(from)) return std::nullopt;
  // std::min keeps substr within the line; a line of only "$file:" and blanks gives an empty name.
  std::string name = text.substr(std::min(from, text.size()));
  store::TrimTrailing(name);
  return name;
}

}  // namespace compose
