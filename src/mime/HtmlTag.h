#pragma once
// Tags of mail HTML, read far enough to judge them: their name and their attributes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

bool IsHtmlNameChar(char c);

// Whether the "<" at html[at] opens a tag ("<p", "</p"): a letter follows it, as HTML parsers
// require. Any other "<" is text.
bool OpensTag(std::string_view html, std::size_t at);

// One tag from "<" to its ">" (or the end of the text).
struct HtmlTag {
  std::size_t begin = 0, end = 0;  // [begin, end) in the text, end past ">"
  bool closing = false;
  std::string name;  // lower case
};

// The tag, markup declaration ("<!DOCTYPE") or processing instruction that begins at html[at].
// Quoted attribute values may hold ">"; one that is never closed runs to the end of the text.
HtmlTag ReadHtmlTag(std::string_view html, std::size_t at);

// Where the element `name` that opened before `from` ends: past its closing tag, or the end of the
// text.
std::size_t SkipHtmlElement(std::string_view html, const std::string& name, std::size_t from);

struct HtmlAttribute {
  std::string name;   // lower case, as written
  std::string value;  // without its quotes, character references decoded
  bool hasValue = false;
};

// The attributes of a tag's text (from "<" to ">"), values decoded as the viewer reads them.
std::vector<HtmlAttribute> ReadHtmlAttributes(std::string_view tagText);

}  // namespace mime
