#pragma once
// Macro words of template lines: words between two "@" signs that are replaced by values from the
// message being answered or forwarded, the user's settings, the clock and the environment.
#include <string>
#include <string_view>
#include <vector>

#include "kit/Clock.h"

namespace store {

class MailMessage;

// What the words read besides the line itself. The caller fills it from the user's settings.
struct MacroContext {
  MailMessage* source = nullptr;  // the message answered or forwarded; none gives empty header words
  std::string fromAddress;        // USERNAME
  int wrapColumn = 74;            // RCOL and CENTER without a column
  kit::Clock* clock = nullptr;    // SYSTEMDATE, HEADERDATE; the default clock when null
};

// Case and alignment modes set by one word for the next word that yields a value. They outlive the
// line: a mode set at the end of one line applies on a later line.
struct MacroState {
  enum class Case { None, Upper, Lower, Mixed };
  enum class Align { None, Right, Center };
  Case caseMode = Case::None;
  Align alignMode = Align::None;
  int alignColumn = 0;
};

// The modes shared by all template expansion in the program.
MacroState& ProgramMacroState();

// Where a character of an expanded line came from. Characters of the received message are data
// twice over: like every literal character they never start a word, and template code must not let
// them act as a directive or a file name either.
enum class TextOrigin : unsigned char {
  Template,  // the line as written, and values the user placed on purpose (environment variables)
  Literal,   // the user's own data (address, dates) and "@" signs written as "\@"
  Mail,      // values taken from the received message
};

// A line being expanded. Each character remembers its origin: literal characters (text taken from
// mail or from the user's address, and "@" signs written as "\@") never start a word on a later pass.
class MacroLine {
 public:
  MacroLine() = default;
  explicit MacroLine(std::string_view text) : m_text(text), m_origin(text.size(), TextOrigin::Template) {}

  const std::string& Text() const { return m_text; }
  std::size_t Size() const { return m_text.size(); }
  TextOrigin Origin(std::size_t i) const { return m_origin[i]; }
  bool IsLiteral(std::size_t i) const { return m_origin[i] != TextOrigin::Template; }
  // True when every character in [from, from + count) is template text.
  bool IsTemplateText(std::size_t from, std::size_t count) const;
  bool HasMailText(std::size_t from) const;

  void Append(std::string_view text, TextOrigin origin);
  // Blanks up to `length` characters, or the line cut there.
  void Resize(std::size_t length);
  void PrefixBlanks(std::size_t count);
  // Removes blanks at the end; the first character always stays.
  void TrimTrailingBlanks();

 private:
  std::string m_text;
  std::vector<TextOrigin> m_origin;
};

// Replaces the macro words of `line` in place and returns it. A pass that expanded a known word is
// followed by another over the whole line, up to a bound.
std::string& ExpandMacroWords(std::string& line, const MacroContext& context,
                              MacroState& state = ProgramMacroState());

// The same for callers that must know where each character of the result came from.
MacroLine ExpandMacroLine(std::string_view line, const MacroContext& context,
                          MacroState& state = ProgramMacroState());

// Expands one word (the text between two "@" signs, "WORD" or "WORD:argument") onto the end of
// `line`. An unknown word is appended as "@" and its text. Returns true for a known word.
bool ExpandOneWord(std::string_view text, MacroLine& line, const MacroContext& context, MacroState& state);

}  // namespace store
