#include "mime/HtmlText.h"

#include <gtest/gtest.h>

namespace mime {
namespace {

// Kept tags come out in one plain form, so that no viewer can read a tag into an attribute that
// was judged harmless.
TEST(SafeHtmlTest, KeptTagsAreWrittenAgainInOnePlainForm) {
  struct Case {
    const char* html;
    const char* safe;
  } cases[] = {
      {"<p clnk<object\"3co x=1>text</p>", "<p x=\"1\">"},  // the open quote runs to the end
      {"<a href='say \"hi\"'>link</a>", "<a href=\"say &quot;hi&quot;\">link</a>"},
      {"<p title=\"a>b\" lang=de>", "<p title=\"a&gt;b\" lang=\"de\">"},
      {"<td nowrap>", "<td nowrap>"},
      {"<div onclick=\"x()\" CLASS=c>", "<div class=\"c\">"},
      {"<img src=\"cid:a@b\" alt=x/>", "<img src=\"cid:a@b\" alt=\"x/\" />"},
      {"<a href=\"x?a=1&amp;b=2\">", "<a href=\"x?a=1&amp;b=2\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeHtml(c.html), c.safe) << c.html;
}

// Values are judged as the viewer reads them, after their character references are decoded, and
// written back so that it reads exactly that: nothing kept may load a file or run script.
TEST(SafeHtmlTest, AttributesAreJudgedAsTheViewerDecodesThem) {
  struct Case {
    const char* name;
    const char* html;
    const char* safe;
  } cases[] = {
      {"decimal reference in url(", "<p style=\"background-image: u&#114;l(/dev/zero)\">x</p>", "<p>x</p>"},
      {"hex reference in url(", "<p style=\"background-image: &#x75;rl(/etc/passwd)\">", "<p>"},
      {"reference without ;", "<p style=\"background-image: u&#114l(/etc/passwd)\">", "<p>"},
      {"style sheet escape", "<p style=\"background: u\\72l(/etc/passwd)\">", "<p>"},
      {"comment before url(", "<p style=\"background:/**/url(/etc/passwd)\">", "<p>"},
      {"image-set", "<p style=\"background-image: image-set('/etc/passwd' 1x)\">", "<p>"},
      {"encoded expression", "<p style=\"width: expr&#101;ssion(alert(1))\">", "<p>"},
      {"harmless style kept", "<p style=\"color: red; font-weight: bold\">", "<p style=\"color: red; font-weight: bold\">"},
      {"encoded cid source", "<img src=\"&#99;id:logo@x\">", "<img src=\"cid:logo@x\">"},
      {"encoded remote source", "<img src=\"&#104;ttp://tracker.example/p.gif\">", ""},
      {"encoded file background", "<td background=\"fi&#108;e:///etc/passwd\">", "<td>"},
      {"encoded script link", "<a href=\"j&#97;vascript:alert(1)\">x</a>", "<a>x</a>"},
      {"tab inside scheme", "<a href=\"java&#9;script:alert(1)\">x</a>", "<a>x</a>"},
      {"picture set", "<img src=\"cid:a\" srcset=\"http://x.example/a.png 2x\">", "<img src=\"cid:a\">"},
      {"written back plainly", "<p title=\"&lt;b&gt; &amp &quot;q&quot; &euro; &#x41;\">",
       "<p title=\"&lt;b&gt; &amp; &quot;q&quot; € A\">"},
      {"legacy names in a query stay", "<a href=\"?a=1&copy=2&lt=3\">", "<a href=\"?a=1&amp;copy=2&amp;lt=3\">"},
      {"unknown names stay", "<a href=\"javascript&colon;x\">", "<a href=\"javascript&amp;colon;x\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeHtml(c.html), c.safe) << c.name;
}

// A "<" that opens no tag is text, whatever follows it, as HTML parsers read it.
TEST(SafeHtmlTest, ALessThanThatOpensNoTagIsText) {
  EXPECT_EQ(SafeHtml("a < b <3 </ x> <!DOCTYPE html><?xml x?>c"), "a &lt; b &lt;3 &lt;/ x> c");
  EXPECT_EQ(HtmlToText("a < b <3 and c > d<br>x"), "a < b <3 and c > d\nx");
}

TEST(HtmlToTextTest, DecodesReferencesAsHtmlParsersDo) {
  EXPECT_EQ(HtmlToText("&amp; &amp &copy 2024 &#65 &#x42; &#0; &#99999999; &euro &hellip; &nosuch;"),
            "& & © 2024 A B \xEF\xBF\xBD \xEF\xBF\xBD &euro … &nosuch;");
}

}  // namespace
}  // namespace mime
