#include "compose/ShownHtml.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <vector>

#include "compose/LongWords.h"
#include "mime/AsciiCase.h"
#include "mime/HtmlTag.h"

namespace compose {
namespace {

using Names = std::span<const std::string_view>;

bool In(Names names, std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); }
bool In(std::initializer_list<std::string_view> names, std::string_view name) {
  return In(Names(names.begin(), names.size()), name);
}

bool IsVoid(std::string_view name) {
  return In({"br", "img", "hr", "wbr", "col", "area", "input", "meta", "link", "base", "param", "source", "track",
             "embed", "basefont", "frame", "keygen"},
            name);
}

bool IsTablePart(std::string_view name) {
  return In({"table", "thead", "tbody", "tfoot", "tr", "td", "th", "caption", "colgroup", "col"}, name);
}

bool IsInline(std::string_view name) {
  return In({"a",    "abbr", "b",    "big",  "cite",  "code",   "del", "dfn", "em", "font", "i",  "ins",
             "kbd",  "mark", "nobr", "q",    "s",     "samp",   "small", "span", "strike", "strong", "sub", "sup",
             "tt",   "u",    "var"},
            name);
}

// The elements an opening tag ends when one is open (as a reader's parser does without a closing
// tag), and the elements a search for them does not look past.
struct ImpliedEnd {
  Names ends;
  Names scope;
};

ImpliedEnd ImpliedEndOf(std::string_view name) {
  static constexpr std::string_view kParagraph[] = {"p"};
  static constexpr std::string_view kParagraphScope[] = {"td", "th", "table", "caption", "button", "object", "html"};
  static constexpr std::string_view kItem[] = {"li"};
  static constexpr std::string_view kItemScope[] = {"ul", "ol", "td", "th", "table", "caption"};
  static constexpr std::string_view kTerm[] = {"dt", "dd"};
  static constexpr std::string_view kTermScope[] = {"dl", "td", "th", "table", "caption"};
  static constexpr std::string_view kCell[] = {"td", "th"};
  static constexpr std::string_view kCellScope[] = {"tr", "table"};
  static constexpr std::string_view kRow[] = {"tr"};
  static constexpr std::string_view kRowScope[] = {"table", "tbody", "thead", "tfoot"};
  static constexpr std::string_view kSection[] = {"tbody", "thead", "tfoot"};
  static constexpr std::string_view kSectionScope[] = {"table"};
  if (In({"p", "div", "table", "ul", "ol", "dl", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "hr",
          "center", "address"},
         name))
    return {kParagraph, kParagraphScope};
  if (name == "li") return {kItem, kItemScope};
  if (name == "dt" || name == "dd") return {kTerm, kTermScope};
  if (name == "td" || name == "th") return {kCell, kCellScope};
  if (name == "tr") return {kRow, kRowScope};
  if (name == "tbody" || name == "thead" || name == "tfoot") return {kSection, kSectionScope};
  return {};
}

// Entity names and numbers are short; a "&" with no ";" this close is a plain "&".
constexpr std::size_t kLongestEntity = 32;

class Writer {
 public:
  Writer(const HtmlNesting& limits, std::size_t size) : m_limits(limits) { m_out.reserve(size + size / 16); }

  void Text(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t amp = text.find('&', at);
      m_words.Append(m_out, text.substr(at, amp == std::string_view::npos ? text.size() - at : amp - at));
      if (amp == std::string_view::npos) return;
      std::size_t end = amp + 1;
      while (end < text.size() && end - amp < kLongestEntity && (mime::IsHtmlNameChar(text[end]) || text[end] == '#'))
        ++end;
      if (end < text.size() && text[end] == ';' && end > amp + 1) {
        m_words.AppendCharacter(m_out, text.substr(amp, end + 1 - amp));
        at = end + 1;
      } else {
        m_words.AppendCharacter(m_out, "&amp;");
        at = amp + 1;
      }
    }
  }

  void Tag(std::string_view tag, bool closing, std::string_view name) {
    if (closing)
      Close(name);
    else
      Open(tag, name);
  }

  std::string Result() { return std::move(m_out); }

 private:
  struct Open_ {
    std::string name;
    bool isInline;
  };

  void Open(std::string_view tag, std::string_view name) {
    if (IsTablePart(name) && (m_flattenedTables > 0 || (name == "table" && m_tables >= m_limits.tables))) {
      // A table too deep is read as lines: a row starts a line, a cell is set off by a blank.
      if (name == "table") ++m_flattenedTables;
      if (name == "tr") m_out += "<br>";
      if (name == "td" || name == "th") Text(" ");
      return;
    }
    ImpliedEnd implied = ImpliedEndOf(name);
    if (!implied.ends.empty()) EndOpen(implied.ends, implied.scope);
    if (IsVoid(name)) {
      m_out += tag;
      return;
    }
    const bool selfClosed = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    if (selfClosed) {
      // A parser that ignores "/>" would leave it open; written as an open and a close it is empty to all.
      std::string_view open = tag.substr(0, tag.size() - 2);
      while (!open.empty() && open.back() == ' ') open.remove_suffix(1);
      m_out.append(open).append(">");
      m_out.append("</").append(name).append(">");
      return;
    }
    const bool isInline = IsInline(name);
    if (m_open.size() >= m_limits.elements || (isInline && m_inlines >= m_limits.inlines)) {
      ++m_leftOut[std::string(name)];
      return;
    }
    m_open.push_back({std::string(name), isInline});
    if (isInline) ++m_inlines;
    if (name == "table") ++m_tables;
    m_out += tag;
  }

  void Close(std::string_view name) {
    if (IsTablePart(name) && m_flattenedTables > 0) {
      if (name == "table") --m_flattenedTables;
      return;
    }
    if (auto left = m_leftOut.find(std::string(name)); left != m_leftOut.end() && left->second > 0) {
      --left->second;  // the closing of an element left out
      return;
    }
    // Formatting closed by mistake stays within its cell rather than closing the table around it.
    static constexpr std::string_view kInlineScope[] = {"td", "th", "caption", "table"};
    const std::string_view ends[] = {name};
    EndOpen(ends, IsInline(name) ? Names(kInlineScope) : Names());
  }

  // Closes the nearest open element named in `ends`, and all open within it, unless an element
  // named in `scope` comes first. The stack is at most `elements` deep, so this is bounded.
  void EndOpen(Names ends, Names scope) {
    for (std::size_t k = m_open.size(); k-- > 0;) {
      if (In(ends, m_open[k].name)) {
        while (m_open.size() > k) Pop();
        return;
      }
      if (In(scope, m_open[k].name)) return;
    }
  }

  void Pop() {
    const Open_& top = m_open.back();
    m_out.append("</").append(top.name).append(">");
    if (top.isInline) --m_inlines;
    if (top.name == "table") --m_tables;
    m_open.pop_back();
  }

  const HtmlNesting& m_limits;
  std::string m_out;
  LongWordBreaker m_words;
  std::vector<Open_> m_open;
  std::size_t m_inlines = 0, m_tables = 0, m_flattenedTables = 0;
  std::map<std::string, std::size_t, std::less<>> m_leftOut;  // elements left out, not yet closed
};

}  // namespace

std::string ShownHtml(std::string_view html, const HtmlNesting& limits) {
  Writer writer(limits, html.size());
  std::size_t at = 0;
  std::size_t nextGt = 0;  // the first ">" at or after `at`, found once per stretch: keeps the pass linear
  while (at < html.size()) {
    const std::size_t lt = html.find('<', at);
    if (lt == std::string_view::npos) {
      writer.Text(html.substr(at));
      break;
    }
    writer.Text(html.substr(at, lt - at));
    if (nextGt != std::string_view::npos && nextGt <= lt) nextGt = html.find('>', lt);
    std::size_t i = lt + 1;
    const bool closing = i < html.size() && html[i] == '/';
    if (closing) ++i;
    std::string name;
    while (i < html.size() && mime::IsHtmlNameChar(html[i])) name += mime::LowerAscii(html[i++]);
    if (name.empty() || nextGt == std::string_view::npos) {
      // No tag: the cleaner writes none such, but a "<" shown as text must not start one here.
      writer.Text("&lt;");
      at = lt + 1;
      continue;
    }
    writer.Tag(html.substr(lt, nextGt + 1 - lt), closing, name);
    at = nextGt + 1;
  }
  return writer.Result();
}

}  // namespace compose
