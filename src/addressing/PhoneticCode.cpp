#include "addressing/PhoneticCode.h"

#include "store/AsciiCase.h"

namespace addressing {
namespace {

using store::AsciiUpper;

// Leading letter pairs that sound as one letter: pair, then the code letter.
constexpr std::string_view kLeadingPairs = "KNNGNNDZZPHFPFFPSSPTTCZZTSZWRR";
// Pairs inside a word with a digit of their own.
constexpr std::string_view kInnerPairs = "GH0HN5CK2";
constexpr std::string_view kDigits = "01230120022455012623010202";


// Blanks, tabs and line ends all part words.
std::string_view FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) ++end;
  return text.substr(0, end);
}

char PairCode(std::string_view table, char a, char b) {
  a = AsciiUpper(a);
  b = AsciiUpper(b);
  for (std::size_t i = 0; i + 2 < table.size(); i += 3)
    if (table[i] == a && table[i + 1] == b) return table[i + 2];
  return 0;
}

char Digit(char c) {
  c = AsciiUpper(c);
  return (c >= 'A' && c <= 'Z') ? kDigits[c - 'A'] : ' ';
}

// The first code character and how many characters of the word it takes.
char LeadingCode(std::string_view word, std::size_t& used) {
  if (word.size() >= 2) {
    if (char code = PairCode(kLeadingPairs, word[0], word[1])) {
      used = 2;
      return code;
    }
  }
  used = 1;
  return AsciiUpper(word[0]);
}

}  // namespace

char PhoneticFirst(std::string_view text) {
  std::string_view word = FirstWord(text);
  if (word.empty()) return 0;
  std::size_t used;
  char first = LeadingCode(word, used);
  return first == 'K' ? 'C' : first;
}

std::string PhoneticCode(std::string_view text, std::size_t length) {
  std::string_view word = FirstWord(text);
  std::string code;
  if (!word.empty()) {
    std::size_t i;
    code.push_back(LeadingCode(word, i));
    char previous = '0';
    while (i < word.size() && (length == 0 || code.size() < length)) {
      char digit = 0;
      if (i + 1 < word.size()) digit = PairCode(kInnerPairs, word[i], word[i + 1]);
      if (digit) {
        i += 2;
      } else {
        digit = Digit(word[i]);
        i += 1;
      }
      if (digit > '0' && digit != previous) code.push_back(digit);
      previous = digit;
    }
  }
  if (length > code.size()) code.append(length - code.size(), '0');
  if (!code.empty() && code[0] == 'K') code[0] = 'C';
  return code;
}

}  // namespace addressing
