/*
 * Expands "@WORD@" and "@WORD:argument@" macro words in template lines, running passes over the
 * result until a pass expands no known word. ExpandMacroLine scans a MacroLine, whose
 * per-character origins keep mail and user data from being read as words. It hands each candidate
 * word to ExpandOneWord, which looks the name up in kWords and appends the word's value to the
 * line being built. Case and alignment words store a mode in MacroState, and the next word with a
 * nonempty value consumes it. That state carries over between lines and calls; by default it is
 * the one from ProgramMacroState.
 */
#include "store/MacroWords.h"

#include <cstdlib>
#include <ctime>

#include "store/AsciiCase.h"
#include "store/HeaderDate.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace store {
namespace {

// A word's text between its two "@" signs is at most this long; a closing "@" further away is not
// looked for.
constexpr std::size_t kMaxWordText = 118;
constexpr std::size_t kMaxHeaderInfo = 160;
constexpr std::size_t kMaxDateText = 177;
// A word whose value holds words again (an environment variable naming itself) would expand
// forever; both bounds stop it long before a template line could need them.
constexpr int kMaxPasses = 16;
// Expansion stops after a pass whose result is longer than this.
constexpr std::size_t kMaxLineLength = 64 * 1024;
// Columns beyond this are treated as this; no template lays out lines wider than a page.
constexpr long kMaxColumn = 4096;

// Reads a leading decimal number (0 when there is none) and clamps it to [-4096, 4096]; "9999"
// gives 4096, "-20" stays -20.
long ColumnArgument(std::string_view argument) {
  std::string text(argument);
  long n = std::strtol(text.c_str(), nullptr, 10);
  if (n > kMaxColumn) return kMaxColumn;
  if (n < -kMaxColumn) return -kMaxColumn;
  return n;
}

// strftime returns 0 when the result would not fit in kMaxDateText characters, so an overlong
// format yields an empty value, not a cut one.
std::string FormatLocal(const std::string& format, const std::tm& when) {
  char buffer[kMaxDateText + 1];
  std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &when);
  return std::string(buffer, n);
}

void ApplyCase(std::string& value, MacroState::Case mode) {
  switch (mode) {
    case MacroState::Case::Upper:
      for (char& c : value) c = AsciiUpper(c);
      break;
    case MacroState::Case::Lower:
      for (char& c : value) c = AsciiLower(c);
      break;
    // Lowers every character that does not follow a blank and raises nothing: "JOHN SMITH" becomes
    // "John Smith", but "jOHN" becomes "john".
    case MacroState::Case::Mixed:
      for (std::size_t i = 1; i < value.size(); ++i)
        if (value[i - 1] != ' ') value[i] = AsciiLower(value[i]);
      break;
    case MacroState::Case::None:
      break;
  }
}

enum class Word {
  HeaderInfo, Col, RCol, Center, Upper, Lower, Mix, Environment, SystemDate, Indent, RightIndent,
  IhIndent, HeaderDate, UserName, ReplyToUser, FromRealName, To, From, Version, Select, Random, Unknown
};

struct WordName {
  std::string_view name;
  Word word;
};

// Names as written in templates. FindWord matches them ignoring ASCII case, and words without a
// value of their own write back this spelling.
constexpr WordName kWords[] = {
    {"HEADERINFO", Word::HeaderInfo}, {"COL", Word::Col},           {"RCOL", Word::RCol},
    {"CENTER", Word::Center},         {"UPPER", Word::Upper},       {"LOWER", Word::Lower},
    {"MIX", Word::Mix},               {"ENVIRONMENT", Word::Environment}, {"SYSTEMDATE", Word::SystemDate},
    {"INDENT", Word::Indent},         {"RIGHTINDENT", Word::RightIndent}, {"IHINDENT", Word::IhIndent},
    {"HEADERDATE", Word::HeaderDate}, {"USERNAME", Word::UserName}, {"REPLYTOUSER", Word::ReplyToUser},
    {"FROMREALNAME", Word::FromRealName}, {"TO", Word::To},         {"FROM", Word::From},
    {"VERSION", Word::Version},       {"SELECT", Word::Select},     {"RANDOM", Word::Random},
};

// Linear search. On a hit `canonical` gets the table's spelling ("sysTemDate" yields
// "SYSTEMDATE"); on a miss it is left untouched.
Word FindWord(std::string_view name, std::string_view& canonical) {
  for (const WordName& entry : kWords) {
    if (EqualsIgnoringCase(entry.name, name)) {
      canonical = entry.name;
      return entry.word;
    }
  }
  return Word::Unknown;
}

}  // namespace

MacroState& ProgramMacroState() {
  static MacroState state;
  return state;
}

// False when the range runs past the end; the test is written so that from + count is never
// computed when it could overflow.
bool MacroLine::IsTemplateText(std::size_t from, std::size_t count) const {
  if (from > m_text.size() || count > m_text.size() - from) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (m_origin[i] != TextOrigin::Template) return false;
  return true;
}

bool MacroLine::HasMailText(std::size_t from) const {
  for (std::size_t i = from; i < m_origin.size(); ++i)
    if (m_origin[i] == TextOrigin::Mail) return true;
  return false;
}

// Keeps one origin per character: every appended character gets `origin`.
void MacroLine::Append(std::string_view text, TextOrigin origin) {
  m_text.append(text);
  m_origin.resize(m_text.size(), origin);
}

// Growing pads with template blanks; shrinking drops text and origins together.
void MacroLine::Resize(std::size_t length) {
  m_text.resize(length, ' ');
  m_origin.resize(length, TextOrigin::Template);
}

void MacroLine::PrefixBlanks(std::size_t count) {
  m_text.insert(0, count, ' ');
  m_origin.insert(m_origin.begin(), count, TextOrigin::Template);
}

// Stops at size 1, so a line of five blanks keeps one.
void MacroLine::TrimTrailingBlanks() {
  std::size_t size = m_text.size();
  while (size > 1 && m_text[size - 1] == ' ') --size;
  Resize(size);
}

// Only the first ":" splits name from argument, so "SYSTEMDATE:%H:%M" has the format "%H:%M".
bool ExpandOneWord(std::string_view text, MacroLine& line, const MacroContext& context, MacroState& state) {
  std::string_view name = text, argument;
  bool hasArgument = false;
  if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    name = text.substr(0, colon);
    argument = text.substr(colon + 1);
    hasArgument = true;
  }
  std::string_view canonical;
  Word word = FindWord(name, canonical);
  // The "@" and the text go back as template text. A pending case mode is dropped, but the
  // alignment mode stays.
  if (word == Word::Unknown) {
    line.Append("@", TextOrigin::Template);
    line.Append(text, TextOrigin::Template);
    state.caseMode = MacroState::Case::None;
    return false;
  }

  kit::Clock& clock = context.clock ? *context.clock : kit::DefaultClock();
  std::string value;
  // Values from the answered message and the user's address are data: an "@" in them must never
  // begin a word when the line is expanded again.
  TextOrigin origin = TextOrigin::Literal;
  switch (word) {
    case Word::Upper:
      state.caseMode = MacroState::Case::Upper;
      return true;
    case Word::Lower:
      state.caseMode = MacroState::Case::Lower;
      return true;
    case Word::Mix:
      state.caseMode = MacroState::Case::Mixed;
      return true;
    // A positive n is a 1-based column; a negative n counts back from one past the end. With 10
    // characters, COL:-3 gives column 8 and cuts the line to 7. COL:20 pads to 19, so the next
    // text starts at column 20. COL:0 empties the line.
    case Word::Col: {
      if (argument.empty()) return true;
      long n = ColumnArgument(argument);
      long column = n < 0 ? static_cast<long>(line.Size()) + 1 + n : n;
      if (column < 1) column = 1;
      line.Resize(static_cast<std::size_t>(column - 1));
      return true;
    }
    // With a column the word only sets the alignment for the next valued word. Without one, the
    // line built so far is shifted right: RCOL by wrapColumn minus its length, CENTER by half
    // that. A 30-character line with wrapColumn 74 gets 44 or 22 blanks.
    case Word::RCol:
    case Word::Center: {
      if (!argument.empty()) {
        state.alignMode = word == Word::RCol ? MacroState::Align::Right : MacroState::Align::Center;
        state.alignColumn = static_cast<int>(ColumnArgument(argument));
        return true;
      }
      long room = static_cast<long>(context.wrapColumn) - static_cast<long>(line.Size());
      if (word == Word::Center) room /= 2;
      if (room > 0) line.PrefixBlanks(static_cast<std::size_t>(room));
      return true;
    }
    case Word::Environment: {
      if (!argument.empty()) {
        const char* env = std::getenv(std::string(argument).c_str());
        // An unset variable gives an empty value.
        if (env) value = env;
      }
      // The user's own environment may hold template words on purpose.
      origin = TextOrigin::Template;
      break;
    }
    case Word::SystemDate: {
      // Without a format the word writes back its own name.
      if (!hasArgument || argument.empty()) {
        value = canonical;
        break;
      }
      std::time_t now = clock.Now();
      std::tm local{};
      ::localtime_r(&now, &local);
      value = FormatLocal(std::string(argument), local);
      break;
    }
    case Word::HeaderDate: {
      if (!hasArgument || argument.empty()) {
        value = canonical;
        break;
      }
      std::string dateValue;
      std::tm when{};
      // Uses the message's Date field in local time when there is one, otherwise the current time.
      if (context.source && GetHeaderValue(*context.source, "Date", dateValue)) {
        when = HeaderDateToLocal(dateValue);
      } else {
        std::time_t now = clock.Now();
        ::localtime_r(&now, &when);
      }
      value = FormatLocal(std::string(argument), when);
      break;
    }
    case Word::HeaderInfo:
      origin = TextOrigin::Mail;
      if (context.source && !argument.empty()) {
        GetFieldAnywhere(*context.source, argument, value);
        // The field comes from the header or else the body; a value of 160 characters or more is
        // cut to 160 and "..." is added.
        if (value.size() >= kMaxHeaderInfo) {
          value.resize(kMaxHeaderInfo);
          value += "...";
        }
      }
      break;
    case Word::UserName:
      value = context.fromAddress;
      break;
    case Word::ReplyToUser:
      origin = TextOrigin::Mail;
      if (context.source) ChooseReplyAddress(*context.source, value);
      break;
    // These yield no value, so they only trim the trailing blanks of the line built so far.
    case Word::Indent:
    case Word::RightIndent:
    case Word::IhIndent:
      break;
    // TO, FROM, FROMREALNAME, VERSION, SELECT and RANDOM end up here.
    default:
      value = canonical;  // recognised words without a value of their own
      break;
  }

  // Modes are used up only by a nonempty value, so they carry past words that yield nothing.
  if (!value.empty()) {
    if (state.caseMode != MacroState::Case::None) {
      ApplyCase(value, state.caseMode);
      state.caseMode = MacroState::Case::None;
    }
    if (state.alignMode != MacroState::Align::None) {
      // The length leaves out trailing blanks, and an all-blank value counts as 0. RCOL:40 with a
      // 5-character value gives start 35: the line is cut or padded to 34 and the value fills
      // columns 35-39. CENTER:40 gives start 38.
      std::size_t length = value.find_last_not_of(' ') + 1;
      long start = state.alignMode == MacroState::Align::Right
                       ? state.alignColumn - static_cast<long>(length)
                       : state.alignColumn - static_cast<long>(length / 2);
      if (start < 1) start = 1;
      line.Resize(static_cast<std::size_t>(start - 1));
      state.alignMode = MacroState::Align::None;
    }
  }
  line.Append(value, origin);
  // This runs after every valued word, so template blanks just before a word that yields nothing
  // are removed: "Hi @INDENT@ there" becomes "Hi there".
  line.TrimTrailingBlanks();
  return true;
}

// Each pass rebuilds the line into `built` from the last result and carries every character's
// origin; only template characters can start a word or an escape. The loop ends after a pass that
// expands no known word, after kMaxPasses passes, or once the line is longer than kMaxLineLength.
MacroLine ExpandMacroLine(std::string_view line, const MacroContext& context, MacroState& state) {
  MacroLine current(line);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const std::string& text = current.Text();
    const std::size_t n = text.size();
    MacroLine built;
    bool expanded = false;
    std::size_t i = 0;
    while (i < n) {
      char c = text[i];
      bool literal = current.IsLiteral(i);
      // A template "\" followed by a template "@" becomes one literal "@", which no later pass
      // reads as a word start.
      if (!literal && c == '\\' && i + 1 < n && text[i + 1] == '@' && !current.IsLiteral(i + 1)) {
        built.Append("@", TextOrigin::Literal);
        i += 2;
        continue;
      }
      if (!literal && c == '@') {
        // The closing sign must follow within the word's length, and a word never takes in
        // literal text.
        std::size_t close = std::string::npos;
        for (std::size_t j = i + 1; j < n && j <= i + 1 + kMaxWordText; ++j) {
          if (current.IsLiteral(j)) break;
          if (text[j] == '@') {
            close = j;
            break;
          }
        }
        // With no closing "@" in reach, the "@" stays as template text and the scan goes on after
        // it.
        if (close == std::string::npos) {
          built.Append("@", TextOrigin::Template);
          ++i;
          continue;
        }
        if (ExpandOneWord(std::string_view(text).substr(i + 1, close - i - 1), built, context, state)) {
          expanded = true;
          i = close + 1;
        } else {
          // Resuming at the closing "@" lets it open the next word: in "x@foo@SYSTEMDATE:%Y@",
          // "foo" is kept as text and SYSTEMDATE still expands.
          i = close;
        }
        continue;
      }
      built.Append(std::string_view(&text[i], 1), current.Origin(i));
      ++i;
    }
    current = std::move(built);
    if (!expanded || current.Size() > kMaxLineLength) break;
  }
  return current;
}

// Only the text is kept; the origins are dropped.
std::string& ExpandMacroWords(std::string& line, const MacroContext& context, MacroState& state) {
  line = ExpandMacroLine(line, context, state).Text();
  return line;
}

}  // namespace store
