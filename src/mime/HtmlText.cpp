/*
 * Two single passes over mail HTML that share one way of finding tags. SafeHtml copies the text
 * between tags, drops comments and declarations, skips whole elements whose content is never kept,
 * drops single tags from a list, and writes every other tag through SafeTag. HtmlToText walks the
 * text the same way but keeps only text: block tags become line breaks and whitespace outside
 * "pre" collapses to single blanks. Both rely on ReadHtmlTag and SkipHtmlElement, so a tag's span
 * is decided the same way in both.
 */
#include "mime/HtmlText.h"

#include <algorithm>
#include <array>

#include "mime/CharacterReference.h"
#include "mime/HtmlTag.h"
#include "mime/SafeTag.h"

namespace mime {
namespace {

// Elements whose content is never shown nor kept.
bool DropsContent(const std::string& name) {
  // Matched exactly; tag names come from ReadHtmlTag in lower case, so "SCRIPT" matches as well.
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

bool BreaksLine(const std::string& name) {
  static constexpr std::array<std::string_view, 14> names = {"br", "p",  "div", "li", "tr", "h1", "h2",
                                                             "h3", "h4", "h5",  "h6", "blockquote", "table", "pre"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Where a comment that opens at html[at] ends: past its "-->", or the end of the text.
std::size_t SkipComment(std::string_view html, std::size_t at) {
  // The search starts past the opening "<!--", so its dashes cannot also close it: "<!-->" runs on
  // to a later "-->".
  std::size_t close = html.find("-->", at + 4);
  return close == std::string_view::npos ? html.size() : close + 3;
}

// "<!DOCTYPE ...>", "<?xml ...?>": markup that is no element.
bool OpensDeclaration(std::string_view html, std::size_t at) {
  return at + 1 < html.size() && (html[at + 1] == '!' || html[at + 1] == '?');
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
    // Comments are checked before declarations; otherwise "<!--" would be read as a declaration
    // ending at its first ">", and the rest of the comment would be shown.
    if (html.substr(lt, 4) == "<!--") {
      i = SkipComment(html, lt);
      continue;
    }
    if (OpensDeclaration(html, lt)) {
      i = ReadHtmlTag(html, lt).end;
      continue;
    }
    if (!OpensTag(html, lt)) {
      // A "<" that opens nothing is text, and is written so that no viewer reads a tag into it.
      out += "&lt;";
      i = lt + 1;
      continue;
    }
    HtmlTag tag = ReadHtmlTag(html, lt);
    i = tag.end;
    // For an opening tag of such an element, everything up to and past its closing tag is skipped;
    // a stray closing tag of one is dropped by the next check.
    if (!tag.closing && DropsContent(tag.name)) {
      i = SkipHtmlElement(html, tag.name, tag.end);
      continue;
    }
    if (DropsContent(tag.name) || DropsTag(tag.name)) continue;
    std::string_view tagText = html.substr(tag.begin, tag.end - tag.begin);
    // Closing "img" tags are not judged here and go on to SafeTag.
    if (tag.name == "img" && !tag.closing && !ShowsOwnImage(tagText)) continue;  // a remote image or none
    out += SafeTag(tagText, tag);
  }
  return out;
}

std::string HtmlToText(std::string_view html) {
  std::string out;
  out.reserve(html.size() / 2);
  std::size_t i = 0;
  // `space` records pending whitespace: it is written as one blank only before the next visible
  // character, and never at the start of a line.
  bool pre = false;
  bool space = false;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<' && html.substr(i, 4) == "<!--") {
      i = SkipComment(html, i);
      continue;
    }
    if (c == '<' && OpensDeclaration(html, i)) {
      i = ReadHtmlTag(html, i).end;
      continue;
    }
    if (c == '<' && OpensTag(html, i)) {
      HtmlTag tag = ReadHtmlTag(html, i);
      i = tag.end;
      if (!tag.closing && DropsContent(tag.name)) {
        i = SkipHtmlElement(html, tag.name, tag.end);
        continue;
      }
      if (tag.name == "pre") pre = !tag.closing;
      // br, p and li break a line when they open or close, the other BreaksLine names only when
      // they close; "<div>a</div>b" thus gives "a\nb".
      if (BreaksLine(tag.name) && (tag.name == "br" || tag.closing || tag.name == "p" || tag.name == "li")) {
        // An opening li starts a new line unless one has just begun, then writes the bullet "* ".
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
      // The count of bytes consumed is returned; 0 means no reference begins here, so the "&"
      // falls through and is kept as text.
      std::size_t n = DecodeCharacterReference(html, i, entity, ReferenceIn::Text);
      if (n > 0) {
        if (space && !out.empty() && out.back() != '\n') out += ' ';
        space = false;
        // A no-break space (U+00A0, UTF-8 C2 A0) is written as a plain blank.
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
  // Counts consecutive line feeds and drops the third and later ones, so "a\n\n\n\nb" becomes
  // "a\n\nb".
  int newlines = 0;
  for (char ch : out) {
    newlines = ch == '\n' ? newlines + 1 : 0;
    if (newlines <= 2) tidy += ch;
  }
  while (!tidy.empty() && tidy.front() == '\n') tidy.erase(0, 1);
  return tidy;
}

}  // namespace mime
