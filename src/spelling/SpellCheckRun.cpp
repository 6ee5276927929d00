/*
 * Checks one line word by word, skipping quoted lines, words shorter than three or longer than 32
 * characters, and words ignored for this pass. Every other word is looked up in upper case, and
 * one the dictionary calls misspelled is put to the dialog callback along with its suggestions.
 * The answer may replace the word in the line, ignore it for the rest of the pass, add it to the
 * dictionary, skip it or cancel the whole check.
 */
#include "spelling/SpellCheckRun.h"

#include <cctype>

#include "spelling/Capitals.h"
#include "text/Reflow.h"

namespace spelling {

namespace {

constexpr std::size_t kMinCheckedWord = 3;
constexpr std::size_t kMaxCheckedWord = 32;
constexpr std::size_t kMaxAddedWord = 50;

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A word is a run of letters and digits; an apostrophe between letters belongs to it, so that "isn't"
// is looked up whole rather than as an unknown "isn".
std::size_t WordEnd(const std::string& line, std::size_t start) {
  std::size_t end = start;
  while (end < line.size()) {
    if (IsAlnum(line[end])) {
      ++end;
    } else if (line[end] == '\'' && end + 1 < line.size() && IsAlpha(line[end - 1]) && IsAlpha(line[end + 1])) {
      ++end;
    } else {
      break;
    }
  }
  return end;
}

}  // namespace

int SpellCheckRun::CheckLine(std::string& line) {
  if (text::IsQuotedLine(line)) return kLineUnchanged;
  int result = kLineUnchanged;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (!IsAlnum(line[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = WordEnd(line, pos);
    const std::size_t length = end - pos;
    // Runs outside the checked lengths are passed over whole and are not counted in
    // m_wordsChecked.
    if (length < kMinCheckedWord || length > kMaxCheckedWord) {
      pos = end;
      continue;
    }
    ++m_wordsChecked;
    const std::string word = line.substr(pos, length);
    const std::string upper = UpperCase(word);
    // The lookup and the ignore set both use upper case, so ignoring "Teh" also covers "TEH".
    if (m_ignored.count(upper) || !m_dictionary.IsMisspelled(upper)) {
      pos = end;
      continue;
    }
    SpellingAnswer answer = m_dialog(word, m_dictionary.Suggest(upper));
    switch (answer.action) {
      case SpellingAction::Replace: {
        std::string replacement = MatchCapitals(answer.replacement, word);
        line.replace(pos, length, replacement);
        // Scanning resumes after the replacement text, so that text is not itself checked, even
        // when it holds several words.
        end = pos + replacement.size();
        result = kLineChanged;
        break;
      }
      case SpellingAction::IgnorePass:
        m_ignored.insert(upper);
        break;
      case SpellingAction::AddToDictionary:
        m_dictionary.AddWord(upper.substr(0, kMaxAddedWord));
        break;
      case SpellingAction::Skip:
        break;
      case SpellingAction::Cancel:
        // Cancel returns at once without reporting kLineChanged, though any replacements already
        // made stay in the line.
        return kCheckCancelled;
    }
    pos = end;
  }
  return result;
}

}  // namespace spelling
