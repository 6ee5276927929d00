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

}  // namespace
}  // namespace mime
