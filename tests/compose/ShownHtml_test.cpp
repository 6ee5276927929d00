// The cleaned HTML bounded before the toolkit lays it out, and long words made breakable.
#include <gtest/gtest.h>

#include <string>

#include "compose/LongWords.h"
#include "compose/ShownHtml.h"

using namespace compose;

namespace {

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The deepest nesting of elements in HTML whose tags are all written out, and the most tables open.
struct Depth {
  std::size_t elements = 0, tables = 0;
};
// Walks every '<' in the output, where any text '<' is already escaped. A tag name runs to a blank
// or '>'. br, img and hr are skipped as void, each opening adds one and each closing takes one
// away.
Depth DepthOf(const std::string& html) {
  Depth most, now;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const bool closing = html[at + 1] == '/';
    const std::size_t nameAt = at + (closing ? 2 : 1);
    const std::string name = html.substr(nameAt, html.find_first_of(" >", nameAt) - nameAt);
    if (name == "br" || name == "img" || name == "hr") continue;
    // Adding size_t(-1) wraps around in unsigned arithmetic and so subtracts one.
    const std::size_t step = closing ? std::size_t(-1) : 1;
    now.elements += step;
    if (name == "table") now.tables += step;
    most.elements = std::max(most.elements, now.elements);
    most.tables = std::max(most.tables, now.tables);
  }
  return most;
}

// Well-formed HTML comes back byte for byte, entities as written and void tags left unclosed.
TEST(ShownHtml, OrdinaryHtmlPassesUnchanged) {
  for (const char* html : {
           "<p>Fish &amp; chips</p><p>for <b>two</b></p>",
           "<table width=\"100%\"><tr><td><img src=\"cid:logo\"> Hello</td><td>there</td></tr></table>",
           "<blockquote>quoted <i>once</i><blockquote>twice</blockquote></blockquote>",
           "<ul><li>one</li><li>two</li></ul><p>a<br>b</p>",
           "a &lt; b &gt; c",
       })
    EXPECT_EQ(ShownHtml(html), html);
}

TEST(ShownHtml, ClosingsAReaderImpliesAreWrittenOutAndStrayOnesDropped) {
  struct Case {
    const char* why;
    const char* html;
    const char* shown;
  } cases[] = {
      {"a paragraph ends the one before", "<p>a<p>b", "<p>a</p><p>b"},
      {"a block ends an open paragraph", "<p>a<div>b</div>", "<p>a</p><div>b</div>"},
      {"a paragraph in a cell stays in it", "<p>a<table><tr><td><p>b<p>c</td></tr></table>",
       "<p>a</p><table><tr><td><p>b</p><p>c</p></td></tr></table>"},
      {"items and cells end their like", "<ul><li>a<li>b</ul><table><tr><td>1<td>2<tr><td>3</table>",
       "<ul><li>a</li><li>b</li></ul><table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>"},
      {"a closing ends what opened within it", "<div><b><i>x</div>y", "<div><b><i>x</i></b></div>y"},
      {"a stray closing is dropped", "a</b></div>b", "ab"},
      {"a formatting closing does not close the cell", "<b><table><tr><td>x</b>y</td></tr></table></b>",
       "<b><table><tr><td>xy</td></tr></table></b>"},
      {"an empty element written short opens and closes", "<b/>x<span style=\"a\" />y", "<b></b>x<span style=\"a\"></span>y"},
      {"a < that opens no tag stays text", "a <3 and < b", "a &lt;3 and &lt; b"},
      {"an unended tag is text", "a<b class=\"x\"", "a&lt;b class=\"x\""},
  };
  // In the formatting case, the "</b>" inside the cell is dropped because the b opened outside the
  // table.
  for (const Case& c : cases) EXPECT_EQ(ShownHtml(c.html), c.shown) << c.why;
}

TEST(ShownHtml, NestingStaysWithinTheLimits) {
  // The test checks against the default limits, not against numbers of its own.
  const HtmlNesting limits;
  struct Case {
    const char* why;
    std::string html;
    const char* kept;  // text that must still be shown
  } cases[] = {
      {"nested tables", Repeat("<table><tr><td>", 40) + "deep" + Repeat("</td></tr></table>", 40), "deep"},
      {"nested tables never closed", Repeat("<table><tr><td>x", 40) + "deep", "deep"},
      {"unclosed formatting", Repeat("<b>", 20000) + "bold", "bold"},
      {"formatting opened and closed deep", Repeat("<font><span>", 5000) + "x" + Repeat("</span></font>", 5000), "x"},
      {"nested blocks", Repeat("<div>", 5000) + "inside" + Repeat("</div>", 5000), "inside"},
      {"nested quotes", Repeat("<blockquote>q", 500), "q"},
      {"lists in lists", Repeat("<ul><li>", 500) + "item", "item"},
  };
  for (const Case& c : cases) {
    const std::string shown = ShownHtml(c.html);
    const Depth depth = DepthOf(shown);
    EXPECT_LE(depth.tables, limits.tables) << c.why;
    EXPECT_LE(depth.elements, limits.elements) << c.why;
    EXPECT_NE(shown.find(c.kept), std::string::npos) << c.why;
    // Implied closings and escapes must keep the output under twice the input length.
    EXPECT_LT(shown.size(), c.html.size() * 2) << c.why;
  }
}

// Below the limit tables keep their form; past it their cells are read as lines of text.
TEST(ShownHtml, TablesPastTheLimitBecomeLines) {
  // The designated initializers follow the member order: tables, inlines, elements.
  const HtmlNesting two{.tables = 2, .inlines = 24, .elements = 100};
  const std::string shown = ShownHtml(
      "<table><tr><td><table><tr><td>"
      "<table><tr><td>a</td><td>b</td></tr><tr><td><table><tr><td>c</td></tr></table></td></tr></table>"
      "</td></tr></table>after</td></tr></table>",
      two);
  // The third and fourth tables lose their tags: each row becomes "<br>" and each cell a blank
  // before its text. This gives "<br> a b" for the first row and "<br> <br> c" for the row that
  // holds the inner table.
  EXPECT_EQ(shown, "<table><tr><td><table><tr><td><br> a b<br> <br> c</td></tr></table>after</td></tr></table>");
  // Formatting past its limit is left out with its closing; the text and the rest stay.
  const HtmlNesting oneInline{.tables = 6, .inlines = 1, .elements = 100};
  // The i inside b is past the limit, so it and its closing go, while the later i at depth one
  // stays.
  EXPECT_EQ(ShownHtml("<b><i>x</i>y</b><i>z</i>", oneInline), "<b>xy</b><i>z</i>");
}

// A mark is added after every kLongWordRun characters with no blank between them, counted by UTF-8
// character, with combining accents kept on their letter.
TEST(LongWords, MarksGoIntoLongWordsOnly) {
  const std::string mark(kBreakMark);
  const std::string run(kLongWordRun, 'a');
  struct Case {
    const char* why;
    std::string text;
    std::string shown;
  } cases[] = {
      {"words of a readable length", "short words\nand lines", "short words\nand lines"},
      {"a word of exactly the run", run + " x", run + " x"},
      {"one past the run", run + "bc", run + mark + "bc"},
      {"a blank starts the count again", run + " " + run + "b", run + " " + run + mark + "b"},
      {"characters are counted, not bytes, and none is split",
       Repeat("\xC3\xA9", kLongWordRun) + "\xE2\x82\xAC", Repeat("\xC3\xA9", kLongWordRun) + mark + "\xE2\x82\xAC"},
      {"an accent stays with its letter", run + "\xCC\x81" + "b", run + "\xCC\x81" + mark + "b"},
      {"a byte that is no UTF-8 counts as one character", run + "\xFF", run + mark + "\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakLongWords(c.text), c.shown) << c.why;

  // In HTML a word runs on across tags, and an entity is one character that is never split.
  const std::string html = ShownHtml(std::string(kLongWordRun - 2, 'a') + "<b>b&amp;c</b>");
  EXPECT_EQ(html, std::string(kLongWordRun - 2, 'a') + "<b>b&amp;" + mark + "c</b>");
  // An attribute value is never touched.
  const std::string link = "<a href=\"http://example.org/" + Repeat("p", 300) + "\">x</a>";
  // The 300-character href is inside an attribute, so no mark goes into it.
  EXPECT_EQ(ShownHtml(link), link);
  // A text of one endless word gets a mark per run, no more.
  const std::string word(300000, 'w');
  // Marks fall only between characters, so a word of exactly two runs gets one mark, and N
  // characters get (N - 1) / run marks.
  EXPECT_EQ(BreakLongWords(word).size(), word.size() + (word.size() - 1) / kLongWordRun * mark.size());
}

}  // namespace
