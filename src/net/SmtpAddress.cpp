/*
 * Pure string helpers for addresses: CleanAddress blanks one comment and keeps the text inside
 * angle brackets, FirstRecipient hands out one list item per call and the remainder through rest,
 * and BreaksCommand spots characters that would end a command line.
 */
#include "net/SmtpAddress.h"

namespace net {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string CleanAddress(std::string_view input) {
  std::string text(input);
  const std::size_t open = text.find('(');
  if (open != std::string::npos) {
    const std::size_t close = text.find(')', open);
    // The first bracketed comment becomes as many spaces as it had characters: "a@b (x)" becomes
    // "a@b" and four spaces, which the trim removes. A second comment is left as it is.
    if (close != std::string::npos) text.replace(open, close - open + 1, close - open + 1, ' ');
  }
  const std::size_t angle = text.find('<');
  if (angle != std::string::npos) {
    const std::size_t end = text.find('>', angle + 1);
    // With no closing '>', everything after '<' is kept: "Ann <a@b" gives "a@b".
    text = text.substr(angle + 1, end == std::string::npos ? std::string::npos : end - angle - 1);
  }
  // Blanks are trimmed always: no address begins or ends with one, and "<a@b >" is refused by
  // servers.
  return std::string(TrimBlanks(text));
}

std::string_view FirstRecipient(std::string_view list, std::string_view& rest) {
  std::size_t i = 0;
  for (; i < list.size(); ++i) {
    const char c = list[i];
    if (c == ',') break;
    const char closer = c == '"' ? '"' : c == '(' ? ')' : '\0';
    if (closer) {
      const std::size_t end = list.find(closer, i + 1);
      if (end == std::string_view::npos) {
        // An unclosed quote or bracket makes the whole rest of the list one item.
        i = list.size();
        break;
      }
      i = end;
    }
  }
  const std::string_view item = list.substr(0, i);
  rest = i < list.size() ? list.substr(i + 1) : std::string_view();
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return item;
}

bool BreaksCommand(std::string_view text) {
  // The length 3 puts the NUL into the set; built from the C string alone, the set would end
  // before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace net
