/*
 * Checks SimpleMultipartText, a quick reading of a multipart body that returns its text or
 * declines with nullopt. Each case says whether it should be taken. Where it is taken, the text
 * must equal what MimeMessage::Parse in TextOnly mode gives as PlainText for the same body under a
 * minimal header. The declined cases include nesting, folded fields, dispositions, CR line ends,
 * unclosed bodies, non-field lines, enclosed messages, other multipart kinds and a missing
 * boundary. A second test checks that quoted-printable and base64 parts are decoded.
 */
#include "mime/PartText.h"

#include <gtest/gtest.h>

#include "mime/MimeMessage.h"

namespace mime {
namespace {

// One multipart body together with the Content-Type that gives its boundary.
struct Case {
  const char* name;
  std::string_view contentType;
  std::string_view body;
  bool split;  // read without the full parser
};

// Each body is read both ways: where the quick reading takes it, it must give exactly the text the
// full parser gives; the rest it must leave to the full parser.
const Case kCases[] = {
    {"alternative prefers the plain part", "multipart/alternative; boundary=b",
     "--b\nContent-Type: text/html\n\n<p>html only</p>\n--b\nContent-Type: text/plain; charset=utf-8\n"
     "Content-Transfer-Encoding: quoted-printable\n\nGr=C3=BC=C3=9Fe, invoice=\n follows\n--b--\n",
     true},
    {"alternative falls back to HTML", "multipart/alternative; boundary=\"x y\"",
     "preamble\n--x y\nContent-Type: text/enriched\n\nrich\n--x y\nContent-Type: text/html; charset=iso-8859-1\n\n"
     "<p>caf\xe9 &amp; <b>tea</b></p><script>evil()</script>\n--x y--\nepilogue\n",
     true},
    {"mixed joins its text parts and skips others", "multipart/mixed; boundary=m",
     "--m\n\nno header at all\n--m\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n\n"
     "JVBERi0xLjQK\n--m\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
     "aW52b2ljZSBpbiBiYXNlNjQK\n--m\nContent-Type: text/plain; name=\"notes.txt\"\n\nattached, not read\n"
     "--m\n\n\n--m--\n",
     true},
    {"unknown charset and broken base64", "multipart/mixed; boundary=m",
     "--m\nContent-Type: text/plain; charset=x-nothing\nContent-Transfer-Encoding: base64\n\n"
     "aW52b2lj!!ZQ\n--m--\n",
     true},
    {"nested multipart", "multipart/mixed; boundary=o",
     "--o\nContent-Type: multipart/alternative; boundary=i\n\n--i\n\ninner\n--i--\n--o--\n", false},
    {"disposition", "multipart/mixed; boundary=m",
     "--m\nContent-Type: text/plain\nContent-Disposition: attachment\n\nfile\n--m--\n", false},
    {"folded field", "multipart/mixed; boundary=m", "--m\nContent-Type: text/plain;\n charset=utf-8\n\nx\n--m--\n",
     false},
    {"no closing delimiter", "multipart/mixed; boundary=m", "--m\n\nrest of the text\n", false},
    {"delimiter with more after it", "multipart/mixed; boundary=m", "--m\n\na\n--mm\n\nb\n--m--\n", false},
    {"a line that is no field", "multipart/mixed; boundary=m", "--m\nhello there\n\nx\n--m--\n", false},
    {"CR line ends", "multipart/mixed; boundary=m", "--m\r\n\r\ntext\r\n--m--\r\n", false},
    {"enclosed message", "multipart/mixed; boundary=m",
     "--m\nContent-Type: message/rfc822\n\nSubject: x\n\ninner\n--m--\n", false},
    {"other multipart kinds", "multipart/digest; boundary=m", "--m\n\nSubject: x\n\ny\n--m--\n", false},
    {"no boundary", "multipart/mixed", "--m\n\nx\n--m--\n", false},
};

TEST(PartTextTest, QuickMultipartReadingGivesWhatTheFullParserGives) {
  for (const Case& c : kCases) {
    // Names the case in any failure inside the loop.
    SCOPED_TRACE(c.name);
    std::optional<std::string> quick = SimpleMultipartText(c.contentType, c.body);
    // A quick reading taken where it should be declined, or the reverse, stops the whole test
    // here.
    ASSERT_EQ(quick.has_value(), c.split);
    if (!quick) continue;
    // A MIME-Version line and the case's Content-Type are enough to make the full parser read the
    // same body as multipart.
    std::string whole = "MIME-Version: 1.0\nContent-Type: " + std::string(c.contentType) + "\n\n" + std::string(c.body);
    EXPECT_EQ(*quick, MimeMessage::Parse(whole, MimeMessage::Detail::TextOnly).PlainText());
  }
}

TEST(PartTextTest, QuickReadingDecodesTheTextItFinds) {
  // The soft line break "=\n" joins the two lines, and the line end before the delimiter belongs
  // to the delimiter, so no newline is left at the end.
  EXPECT_EQ(SimpleMultipartText(kCases[0].contentType, kCases[0].body), "Grüße, invoice follows");
  // The base64 text part of the mixed case must appear decoded in the joined text.
  EXPECT_NE(SimpleMultipartText(kCases[2].contentType, kCases[2].body)->find("invoice in base64"), std::string::npos);
}

}  // namespace
}  // namespace mime
