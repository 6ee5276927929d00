#include "mime/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "text/Utf8.h"

namespace mime {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
         c == '_';
}

// One tag from "<" to its ">" (or the end of the text), read far enough to judge it.
struct Tag {
  std::size_t begin = 0, end = 0;  // [begin, end) in the text, end past ">"
  bool closing = false;
  std::string name;  // lower case
};

Tag ReadTag(std::string_view html, std::size_t at) {
  Tag tag;
  tag.begin = at;
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < html.size() && IsNameChar(html[i])) tag.name += Lower(html[i++]);
  // Quoted attribute values may hold ">".
  char quote = 0;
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

// Elements whose content is never shown nor kept.
bool DropsContent(const std::string& name) {
  static constexpr std::array<std::string_view, 9> names = {"script", "style",  "title",    "iframe", "object",
                                                            "applet", "frameset", "noscript", "template"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements dropped on their own; what they enclose stays.
bool DropsTag(const std::string& name) {
  static constexpr std::array<std::string_view, 16> names = {
      "form", "input",  "button", "select", "option", "textarea", "frame", "embed",
      "link", "meta",   "base",   "audio",  "video",  "source",   "track", "svg"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Where the element that opened at `from` ends: past its closing tag, or the end of the text.
std::size_t SkipElement(std::string_view html, const std::string& name, std::size_t from) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    std::string_view candidate = html.substr(at + 2, name.size());
    bool same = candidate.size() == name.size();
    for (std::size_t k = 0; same && k < name.size(); ++k) same = Lower(candidate[k]) == name[k];
    if (same) return ReadTag(html, at).end;
  }
  return html.size();
}

struct Attribute {
  std::string name;   // lower case
  std::string value;  // without its quotes
  bool hasValue = false;
};

std::vector<Attribute> ReadAttributes(std::string_view tagText) {
  std::vector<Attribute> out;
  std::size_t i = 1;
  if (i < tagText.size() && tagText[i] == '/') ++i;
  while (i < tagText.size() && IsNameChar(tagText[i])) ++i;
  while (i < tagText.size()) {
    std::size_t start = i;
    while (i < tagText.size() && (tagText[i] == ' ' || tagText[i] == '\t' || tagText[i] == '\n' ||
                                  tagText[i] == '\r' || tagText[i] == '/'))
      ++i;
    if (i >= tagText.size() || tagText[i] == '>') break;
    Attribute a;
    while (i < tagText.size() && tagText[i] != '=' && tagText[i] != '>' && tagText[i] != ' ' && tagText[i] != '\t' &&
           tagText[i] != '\n' && tagText[i] != '\r')
      a.name += Lower(tagText[i++]);
    if (i < tagText.size() && tagText[i] == '=') {
      a.hasValue = true;
      ++i;
      if (i < tagText.size() && (tagText[i] == '"' || tagText[i] == '\'')) {
        char q = tagText[i++];
        std::size_t close = tagText.find(q, i);
        if (close == std::string_view::npos) close = tagText.size();
        a.value.assign(tagText.substr(i, close - i));
        i = std::min(close + 1, tagText.size());
      } else {
        while (i < tagText.size() && tagText[i] != ' ' && tagText[i] != '>' && tagText[i] != '\t' && tagText[i] != '\n')
          a.value += tagText[i++];
      }
    }
    if (a.name.empty()) {
      if (i == start) ++i;
      continue;
    }
    out.push_back(std::move(a));
  }
  return out;
}

bool LoadsFromOutside(const Attribute& a) {
  static constexpr std::array<std::string_view, 8> loading = {"src",    "background", "srcset", "lowsrc",
                                                              "poster", "dynsrc",     "data",   "action"};
  if (std::find(loading.begin(), loading.end(), a.name) == loading.end()) return false;
  std::string value = LowerText(a.value);
  value.erase(0, value.find_first_not_of(" \t\r\n"));
  return value.rfind("cid:", 0) != 0;
}

// Style may load images ("url(") or old expressions; such a style attribute goes as a whole.
bool RiskyStyle(const Attribute& a) {
  if (a.name != "style") return false;
  std::string value = LowerText(a.value);
  return value.find("url(") != std::string::npos || value.find("expression") != std::string::npos ||
         value.find("@import") != std::string::npos || value.find('\\') != std::string::npos;
}

bool ShowsOwnImage(std::string_view tagText) {
  for (const Attribute& a : ReadAttributes(tagText))
    if (a.name == "src") return !LoadsFromOutside(a);
  return false;
}

std::string CleanTag(std::string_view tagText, const Tag& tag) {
  if (tag.closing) return "</" + tag.name + ">";
  std::string out = "<" + tag.name;
  for (const Attribute& a : ReadAttributes(tagText)) {
    if (a.name.rfind("on", 0) == 0 || LoadsFromOutside(a) || RiskyStyle(a)) continue;
    if (a.name == "href") {
      std::string value = LowerText(a.value);
      value.erase(0, value.find_first_not_of(" \t\r\n"));
      if (value.rfind("javascript:", 0) == 0 || value.rfind("vbscript:", 0) == 0 || value.rfind("data:", 0) == 0)
        continue;
    }
    // Written again in one plain form: a name of name characters and a value in double quotes with
    // no quote or angle bracket inside. A viewer's parser may read a stray "<" or quote in an
    // attribute otherwise than we did, and so see a tag we never judged.
    if (!std::all_of(a.name.begin(), a.name.end(), IsNameChar)) continue;
    out += ' ' + a.name;
    if (!a.hasValue) continue;
    out += "=\"";
    for (char c : a.value) {
      if (c == '"')
        out += "&quot;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        out += c;
    }
    out += '"';
  }
  if (tagText.size() >= 2 && tagText[tagText.size() - 2] == '/') out += " /";
  out += '>';
  return out;
}

// A NUL, a surrogate or a number beyond Unicode becomes U+FFFD.
void AppendCodePoint(std::string& out, std::uint32_t cp) { text::AppendUtf8(out, cp == 0 ? U'\uFFFD' : char32_t(cp)); }

// Decodes the entity at html[at] ("&"); returns how many bytes it took, 0 when it is none.
std::size_t DecodeEntity(std::string_view html, std::size_t at, std::string& out) {
  std::size_t semi = html.find(';', at);
  if (semi == std::string_view::npos || semi - at > 10) return 0;
  std::string_view name = html.substr(at + 1, semi - at - 1);
  if (name.size() >= 2 && name[0] == '#') {
    std::uint32_t cp = 0;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (char c : digits) {
      int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return 0;
      cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + std::uint32_t(d), 0x110000);
    }
    AppendCodePoint(out, cp);
    return semi - at + 1;
  }
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 12> named = {{{"amp", '&'},
                                                                                        {"lt", '<'},
                                                                                        {"gt", '>'},
                                                                                        {"quot", '"'},
                                                                                        {"apos", '\''},
                                                                                        {"nbsp", 0xA0},
                                                                                        {"copy", 0xA9},
                                                                                        {"reg", 0xAE},
                                                                                        {"euro", 0x20AC},
                                                                                        {"ndash", 0x2013},
                                                                                        {"mdash", 0x2014},
                                                                                        {"hellip", 0x2026}}};
  for (const auto& [entity, cp] : named) {
    if (name == entity) {
      AppendCodePoint(out, cp);
      return semi - at + 1;
    }
  }
  return 0;
}

bool BreaksLine(const std::string& name) {
  static constexpr std::array<std::string_view, 14> names = {"br", "p",  "div", "li", "tr", "h1", "h2",
                                                             "h3", "h4", "h5",  "h6", "blockquote", "table", "pre"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string SafeHtml(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) lt = html.size();
    out.append(html.substr(i, lt - i));
    if (lt >= html.size()) break;
    if (html.substr(lt, 4) == "<!--") {
      std::size_t close = html.find("-->", lt + 4);
      i = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    Tag tag = ReadTag(html, lt);
    i = tag.end;
    if (tag.name.empty()) {
      // "<" that opens no element (a "<!DOCTYPE", a lone "<"): kept as text unless it is markup.
      if (lt + 1 < html.size() && (html[lt + 1] == '!' || html[lt + 1] == '?')) continue;
      out += "&lt;";
      i = lt + 1;
      continue;
    }
    if (!tag.closing && DropsContent(tag.name)) {
      i = SkipElement(html, tag.name, tag.end);
      continue;
    }
    if (DropsContent(tag.name) || DropsTag(tag.name)) continue;
    std::string_view tagText = html.substr(tag.begin, tag.end - tag.begin);
    if (tag.name == "img" && !tag.closing && !ShowsOwnImage(tagText)) continue;  // a remote image or none
    out += CleanTag(tagText, tag);
  }
  return out;
}

std::string HtmlToText(std::string_view html) {
  std::string out;
  out.reserve(html.size() / 2);
  std::size_t i = 0;
  bool pre = false;
  bool space = false;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        std::size_t close = html.find("-->", i + 4);
        i = close == std::string_view::npos ? html.size() : close + 3;
        continue;
      }
      Tag tag = ReadTag(html, i);
      i = tag.end;
      if (tag.name.empty()) continue;
      if (!tag.closing && DropsContent(tag.name)) {
        i = SkipElement(html, tag.name, tag.end);
        continue;
      }
      if (tag.name == "pre") pre = !tag.closing;
      if (BreaksLine(tag.name) && (tag.name == "br" || tag.closing || tag.name == "p" || tag.name == "li")) {
        if (tag.name == "li" && !tag.closing) {
          if (!out.empty() && out.back() != '\n') out += '\n';
          out += "* ";
        } else {
          out += '\n';
        }
        space = false;
      } else if (tag.name == "td" || tag.name == "th") {
        space = true;
      }
      continue;
    }
    if (c == '&') {
      std::string entity;
      std::size_t n = DecodeEntity(html, i, entity);
      if (n > 0) {
        if (space && !out.empty() && out.back() != '\n') out += ' ';
        space = false;
        out += entity == "\xC2\xA0" ? std::string(" ") : entity;
        i += n;
        continue;
      }
    }
    if (!pre && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      space = true;
      ++i;
      continue;
    }
    if (space && !out.empty() && out.back() != '\n') out += ' ';
    space = false;
    out += c;
    ++i;
  }
  // No run of more than one empty line.
  std::string tidy;
  tidy.reserve(out.size());
  int newlines = 0;
  for (char ch : out) {
    newlines = ch == '\n' ? newlines + 1 : 0;
    if (newlines <= 2) tidy += ch;
  }
  while (!tidy.empty() && tidy.front() == '\n') tidy.erase(0, 1);
  return tidy;
}

}  // namespace mime
