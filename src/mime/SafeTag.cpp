#include "mime/SafeTag.h"

#include <algorithm>
#include <array>

#include "mime/AsciiCase.h"

namespace mime {
namespace {

bool IsIn(std::string_view name, const auto& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A URL as a URL parser reads it: ASCII white space and control characters anywhere are dropped
// ("java\tscript:"), letters in lower case.
std::string UrlForm(std::string_view value) {
  std::string out;
  for (char c : value)
    if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F) out += LowerAscii(c);
  return out;
}

// Attributes whose value names something the viewer fetches to show the element.
bool Loads(std::string_view name) {
  static constexpr std::array<std::string_view, 9> names = {"src",    "background", "lowsrc", "dynsrc", "poster",
                                                            "data",   "action",     "longdesc", "formaction"};
  return IsIn(name, names);
}

bool LoadsFromOutside(const HtmlAttribute& a) { return Loads(a.name) && !UrlForm(a.value).starts_with("cid:"); }

// A style value as a style sheet parser reads it: without white space and, where they are closed,
// comments ("url/**/(" is no function, but "/**/url(" is).
std::string StyleForm(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value.substr(i, 2) == "/*") {
      std::size_t close = value.find("*/", i + 2);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    if (static_cast<unsigned char>(value[i]) > 0x20) out += LowerAscii(value[i]);
  }
  return out;
}

// A style that could load anything goes as a whole: any function that takes a resource, old
// script expressions, imports, and any escape (the parser decodes "\75rl(" to "url(").
bool RiskyStyle(const HtmlAttribute& a) {
  if (a.name != "style") return false;
  static constexpr std::array<std::string_view, 7> risky = {"url(", "image(", "image-set(", "src(",
                                                            "expression", "@import", "\\"};
  for (const std::string& form : {StyleForm(a.value), UrlForm(a.value)})
    for (std::string_view word : risky)
      if (form.find(word) != std::string::npos) return true;
  return false;
}

bool RunsScript(const HtmlAttribute& a) {
  if (a.name.starts_with("on")) return true;
  if (a.name != "href") return false;
  std::string url = UrlForm(a.value);
  return url.starts_with("javascript:") || url.starts_with("vbscript:") || url.starts_with("data:");
}

void AppendPlainValue(std::string& out, std::string_view value) {
  for (char c : value) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
}

}  // namespace

bool ShowsOwnImage(std::string_view tagText) {
  for (const HtmlAttribute& a : ReadHtmlAttributes(tagText))
    if (a.name == "src") return !LoadsFromOutside(a);
  return false;
}

std::string SafeTag(std::string_view tagText, const HtmlTag& tag) {
  if (tag.closing) return "</" + tag.name + ">";
  std::string out = "<" + tag.name;
  for (const HtmlAttribute& a : ReadHtmlAttributes(tagText)) {
    // A picture set names further pictures the viewer could choose; the src alone is enough.
    if (RunsScript(a) || LoadsFromOutside(a) || RiskyStyle(a) || a.name == "srcset") continue;
    // A name of name characters only: a viewer's parser may read a stray "<" or quote otherwise
    // than we did, and so see a tag we never judged.
    if (!std::all_of(a.name.begin(), a.name.end(), IsHtmlNameChar)) continue;
    out += ' ' + a.name;
    if (!a.hasValue) continue;
    out += "=\"";
    AppendPlainValue(out, a.value);
    out += '"';
  }
  if (tagText.size() >= 2 && tagText[tagText.size() - 2] == '/') out += " /";
  out += '>';
  return out;
}

}  // namespace mime
