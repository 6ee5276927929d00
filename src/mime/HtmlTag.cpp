/*
 * Scans mail HTML byte by byte to find tags, their names and their attributes, without building a
 * tree. ReadHtmlTag gives a tag's span and lower-case name, tracking quotes so that a ">" inside a
 * quoted value does not end the tag. SkipHtmlElement uses it to jump past a matching closing tag.
 * ReadHtmlAttributes reads a tag's text again for its name and value pairs, decoding each value
 * through DecodeAttributeValue. All positions are byte offsets into the caller's text.
 */
#include "mime/HtmlTag.h"

#include <algorithm>

#include "mime/AsciiCase.h"
#include "mime/CharacterReference.h"

namespace mime {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

bool IsHtmlNameChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }

// `at` is the "<": "<p" and "</p" open a tag, while "<3", "< p" and a "<" at the very end do not.
bool OpensTag(std::string_view html, std::size_t at) {
  std::size_t name = at + 1;
  if (name < html.size() && html[name] == '/') ++name;
  return name < html.size() && IsAsciiLetter(html[name]);
}

HtmlTag ReadHtmlTag(std::string_view html, std::size_t at) {
  HtmlTag tag;
  tag.begin = at;
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < html.size() && IsHtmlNameChar(html[i])) tag.name += LowerAscii(html[i++]);
  char quote = 0;
  // A quote opens a run only outside another run, so the other quote kind inside it is plain text;
  // with no ">" found, `i` stops at the text's length and the tag runs to the end.
  for (; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      ++i;
      break;
    }
  }
  tag.end = i;
  return tag;
}

std::size_t SkipHtmlElement(std::string_view html, const std::string& name, std::size_t from) {
  // Each "</" from `from` on is compared, over name.size() bytes, with `name`; only the candidate
  // is lowered, so `name` must be given in lower case.
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    std::string_view candidate = html.substr(at + 2, name.size());
    bool same = candidate.size() == name.size();
    for (std::size_t k = 0; same && k < name.size(); ++k) same = LowerAscii(candidate[k]) == name[k];
    if (same) return ReadHtmlTag(html, at).end;
  }
  return html.size();
}

std::vector<HtmlAttribute> ReadHtmlAttributes(std::string_view tagText) {
  std::vector<HtmlAttribute> out;
  // Steps past "<", an optional "/" and the tag name, to reach the first attribute.
  std::size_t i = 1;
  if (i < tagText.size() && tagText[i] == '/') ++i;
  while (i < tagText.size() && IsHtmlNameChar(tagText[i])) ++i;
  while (i < tagText.size()) {
    std::size_t start = i;
    while (i < tagText.size() && (IsSpace(tagText[i]) || tagText[i] == '/')) ++i;
    if (i >= tagText.size() || tagText[i] == '>') break;
    HtmlAttribute a;
    while (i < tagText.size() && tagText[i] != '=' && tagText[i] != '>' && !IsSpace(tagText[i]))
      a.name += LowerAscii(tagText[i++]);
    if (i < tagText.size() && tagText[i] == '=') {
      a.hasValue = true;
      ++i;
      std::string_view raw;
      if (i < tagText.size() && (tagText[i] == '"' || tagText[i] == '\'')) {
        char q = tagText[i++];
        // An unclosed quote makes the value run to the end of the tag text, and `i` is then set to
        // that end.
        std::size_t close = tagText.find(q, i);
        if (close == std::string_view::npos) close = tagText.size();
        raw = tagText.substr(i, close - i);
        i = std::min(close + 1, tagText.size());
      } else {
        std::size_t valueAt = i;
        while (i < tagText.size() && tagText[i] != '>' && !IsSpace(tagText[i])) ++i;
        raw = tagText.substr(valueAt, i - valueAt);
      }
      a.value = DecodeAttributeValue(raw);
    }
    // An attribute without a name is dropped; stepping on when nothing was consumed keeps the loop
    // from stalling on one position.
    if (a.name.empty()) {
      if (i == start) ++i;
      continue;
    }
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace mime
