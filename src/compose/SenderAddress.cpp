#include "compose/SenderAddress.h"

namespace compose {
namespace {

std::string_view Inside(std::string_view text, std::size_t open, char close) {
  std::size_t end = text.find(close, open + 1);
  return text.substr(open + 1, end == std::string_view::npos ? std::string_view::npos : end - open - 1);
}

std::string_view Unquoted(std::string_view name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

NameAndAddress SplitSenderText(std::string_view text) {
  NameAndAddress out;
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    out.address = text;
    return out;
  }
  std::size_t next = text.find_first_not_of(' ', blank);
  if (next != std::string_view::npos && text[next] == '(') {
    out.address = text.substr(0, blank);
    out.name = Inside(text, next, ')');
    return out;
  }
  // "<" right after the first blanks, or after a name of several words ("Ann Smith <ann@...>"):
  // both are the name-then-address form, the name being what precedes the blanks before "<".
  std::size_t angle = text.find('<', blank);
  if (angle == std::string_view::npos) {
    out.address = text;
    return out;
  }
  std::size_t nameEnd = text.find_last_not_of(' ', angle - 1);
  out.name = Unquoted(text.substr(0, nameEnd + 1));
  out.address = Inside(text, angle, '>');
  return out;
}

}  // namespace compose
