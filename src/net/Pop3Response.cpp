/*
 * Sorts a POP3 reply by its first two characters, finds where the text after the status word
 * starts, and pulls a message size out of a RETR reply. ParseAnnouncedSize builds on
 * Pop3TextOffset and NumberAt and looks in three places in turn: the number right after the status
 * word, digits after the first "(", and the last run of digits on the line.
 */
#include "net/Pop3Response.h"

#include <cctype>
#include <climits>

namespace net {
namespace {

// A value under this counts as no size, so each fallback runs only while the size found so far
// stays below it.
constexpr std::int32_t kSmallest = 200;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of text after blanks, clamped to the 32-bit range; 0 for none.
std::int32_t NumberAt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // The 64-bit sum is checked after each digit, so it can never overflow; "99999999999" gives
    // INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

Pop3Status ParsePop3Status(std::string_view response) {
  if (response.size() >= 2 && response[0] == '+' && response[1] == 'O') return kPop3Ok;
  if (response.size() >= 2 && response[0] == '-' && response[1] == 'E') return kPop3Err;
  return kPop3NotPop;
}

std::size_t Pop3TextOffset(std::string_view response) {
  std::size_t i = 2;
  if (i >= response.size()) return response.size();
  while (i < response.size() && std::isalpha(static_cast<unsigned char>(response[i]))) ++i;
  // For "+OK 12 octets", i moves from 2 past "K" to the blank at 3, and 4 is returned, the "1"; a
  // status word that runs to the end returns the length, leaving empty text.
  return i < response.size() ? i + 1 : i;
}

std::int32_t ParseAnnouncedSize(std::string_view statusLine) {
  const std::string_view text = statusLine.substr(Pop3TextOffset(statusLine));
  std::int32_t size = NumberAt(text);
  if (size < kSmallest) {
    const std::size_t bracket = text.find('(');
    // For "+OK message follows (1234 octets)", NumberAt reads no leading digit and returns 0, so
    // the digits after "(" give 1234.
    if (bracket != std::string_view::npos && bracket + 1 < text.size() && IsDigit(text[bracket + 1])) {
      size = NumberAt(text.substr(bracket + 1));
    }
  }
  if (size < kSmallest) {
    // The last run of digits on the line.
    std::size_t end = statusLine.size();
    while (end > 0 && !IsDigit(statusLine[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && IsDigit(statusLine[start - 1])) --start;
    if (start < end) size = NumberAt(statusLine.substr(start, end - start));
  }
  return size < kSmallest ? 0 : size;
}

}  // namespace net
