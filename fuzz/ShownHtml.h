/*
 * CheckShownHtml walks each "<" of the cleaned HTML, reads the tag name and its attributes in the
 * single accepted form, and stops the run through FUZZ_CHECK at the first departure. Each
 * attribute value is first checked raw for brackets and stray references, then decoded by
 * ViewerDecoded and handed to CheckShownAttribute. That function compares lower-cased, blank-free
 * copies made by Squeezed against fixed lists of loading attributes, link schemes and style
 * constructs. The helpers keep no state between calls.
 */
#pragma once
// HTML as the viewer will read it. Every "<" must open a tag in the one plain form the cleaner
// writes (a lower-case name, attributes as name="value" with only &amp; &quot; &lt; &gt; inside), so
// that the viewer's reading equals ours; and no attribute, its references decoded as the viewer
// decodes them, may load from anywhere but the message itself or run script.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "FuzzSupport.h"

namespace fuzzing {

// Lower-case letters only, so a tag or attribute name written in capitals ends the name early and
// fails the plain-form checks.
inline bool ShownNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

// Character references decoded the way a viewer might: numbers with or without ";", the common names.
inline std::string ViewerDecoded(std::string_view raw) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> names = {
      {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    std::string_view rest = raw.substr(i + 1);
    bool decoded = false;
    // The value is capped at 0x110000 so a long run of digits cannot overflow. For "&#60;x", k
    // ends at 3 and the ";" adds one, so i lands on the ";" and the loop's own step moves on to
    // "x".
    if (rest.starts_with("#")) {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      auto digit = [hex](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(c | 0x20);
        return hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      };
      std::size_t k = hex ? 2 : 1;
      const std::size_t first = k;
      unsigned long value = 0;
      for (int d; k < rest.size() && (d = digit(rest[k])) >= 0; ++k)
        value = std::min(value * (hex ? 16 : 10) + unsigned(d), 0x110000ul);
      if (k > first) {
        out += value < 0x80 ? char(value) : '?';  // only ASCII matters to the judgement
        i += k + (k < rest.size() && rest[k] == ';');
        decoded = true;
      }
    }
    // A numeric reference wins. Otherwise the first name that prefixes the rest is taken, with or
    // without its ";", so "&ampx" decodes to "&x".
    for (const auto& [name, c] : names) {
      if (decoded || !rest.starts_with(name)) continue;
      out += c;
      i += name.size() + (rest.size() > name.size() && rest[name.size()] == ';');
      decoded = true;
    }
    if (!decoded) out += '&';
  }
  return out;
}

// Lower case without white space or control characters; optionally without /* comments */.
inline std::string Squeezed(std::string_view value, bool dropComments) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::size_t close = value.find("*/", i + 2);
    if (dropComments && value.substr(i, 2) == "/*" && close != std::string_view::npos) {
      i = close + 1;
    } else if (static_cast<unsigned char>(value[i]) > 0x20 && value[i] != 0x7F) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(value[i])));
    }
  }
  return out;
}

inline void CheckShownAttribute(std::string_view name, const std::string& value) {
  FUZZ_CHECK(!name.starts_with("on"), "handler %.*s kept", int(name.size()), name.data());
  FUZZ_CHECK(name != "srcset", "a picture set kept");
  const std::string url = Squeezed(value, false);
  // A loading attribute must name a part of the message. A valueless one, judged as "", fails as
  // well.
  for (std::string_view loads : {"src", "background", "lowsrc", "dynsrc", "poster", "data", "action", "longdesc"})
    FUZZ_CHECK(name != loads || url.starts_with("cid:"), "%s loads from outside: %s", loads.data(), value.c_str());
  if (name == "href")
    for (std::string_view scheme : {"javascript:", "vbscript:", "data:"})
      FUZZ_CHECK(!url.starts_with(scheme), "a link runs %s", value.c_str());
  if (name == "style")
    for (const std::string& form : {url, Squeezed(value, true)})
      for (std::string_view risky : {"url(", "image(", "image-set(", "expression", "@import", "\\"})
        FUZZ_CHECK(form.find(risky) == std::string::npos, "style may load: %s", value.c_str());
}

inline void CheckShownHtml(std::string_view html) {
  for (std::size_t lt = html.find('<'); lt != std::string_view::npos; lt = html.find('<', lt + 1)) {
    std::size_t i = lt + 1;
    // A closing tag takes no attributes: the loop below is skipped, and ">" must follow the name.
    const bool closing = i < html.size() && html[i] == '/';
    if (closing) ++i;
    std::size_t nameAt = i;
    while (i < html.size() && ShownNameChar(html[i])) ++i;
    std::string_view tag = html.substr(nameAt, i - nameAt);
    FUZZ_CHECK(!tag.empty(), "a \"<\" that opens no tag at %zu", lt);
    for (std::string_view gone : {"script", "style", "form", "input", "iframe", "object", "embed", "meta", "link", "base"})
      FUZZ_CHECK(tag != gone, "<%.*s> kept", int(gone.size()), gone.data());
    while (i < html.size() && html[i] == ' ' && !closing) {
      // For "<br />", i stands on the space, and adding two puts it on ">" for the final check.
      if (html.substr(i, 3) == " />") {
        i += 2;
        break;
      }
      std::size_t attrAt = ++i;
      while (i < html.size() && ShownNameChar(html[i])) ++i;
      std::string_view name = html.substr(attrAt, i - attrAt);
      FUZZ_CHECK(!name.empty(), "an attribute without a plain name in <%.*s", int(tag.size()), tag.data());
      // Without ="…" the attribute has no value, and the next byte must then be another space or
      // the end of the tag.
      if (html.substr(i, 2) != "=\"") {
        CheckShownAttribute(name, "");
        continue;
      }
      std::size_t close = html.find('"', i + 2);
      FUZZ_CHECK(close != std::string_view::npos, "a value never closed");
      std::string_view raw = html.substr(i + 2, close - i - 2);
      FUZZ_CHECK(raw.find_first_of("<>") == std::string_view::npos, "a bracket in a value");
      // Every "&" must start one of the four references the cleaner writes, so the viewer cannot
      // read it differently.
      for (std::size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&', amp + 1)) {
        std::string_view ref = raw.substr(amp);
        FUZZ_CHECK(ref.starts_with("&amp;") || ref.starts_with("&quot;") || ref.starts_with("&lt;") ||
                       ref.starts_with("&gt;"),
                   "a reference the viewer may read otherwise: %.*s", int(raw.size()), raw.data());
      }
      CheckShownAttribute(name, ViewerDecoded(raw));
      i = close + 1;
    }
    FUZZ_CHECK(i < html.size() && html[i] == '>', "<%.*s> not in its plain form", int(tag.size()), tag.data());
  }
}

}  // namespace fuzzing
