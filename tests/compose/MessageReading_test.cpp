// The text a MIME message reads as: what printing and copying take while the reading view is shown.
#include <gtest/gtest.h>

#include "compose/MessageFiles.h"
#include "compose/MessageReading.h"
#include "mime/MimeMessage.h"
#include "store/MailMessage.h"
#include "support/TempDir.h"

using namespace compose;

namespace {

TEST(ReadingText, EncodedMailReadsAsItsDecodedHeaderAndText) {
  struct Case {
    const char* why;
    const char* message;
    const char* header;
    const char* body;
  } cases[] = {
      {"base64 UTF-8 text; the fields in reading order, Cc absent, other fields left out",
       "Subject: =?UTF-8?B?w6l0w6k=?=\n"
       "Message-ID: <1@example.org>\n"
       "From: =?ISO-8859-1?Q?Ren=E9?= <rene@example.org>\n"
       "Date: Thu, 7 Dec 1995 14:30:00 +0100\n"
       "To: me@example.org\n"
       "MIME-Version: 1.0\n"
       "Content-Type: text/plain; charset=UTF-8\n"
       "Content-Transfer-Encoding: base64\n"
       "\n"
       "Q2Fmw6kgw6AgbWlkaS4K\n",
       "From: René <rene@example.org>\nTo: me@example.org\nDate: Thu, 7 Dec 1995 14:30:00 +0100\nSubject: été",
       "Café à midi.\n"},
      {"quoted-printable Latin-1 with a soft line break",
       "From: a@example.org\n"
       "Cc: =?UTF-8?Q?Zo=C3=AB?= <z@example.org>\n"
       "Content-Type: text/plain; charset=ISO-8859-1\n"
       "Content-Transfer-Encoding: quoted-printable\n"
       "\n"
       "K=E4se und Br=\n"
       "ot =3D gut\n",
       "From: a@example.org\nCc: Zoë <z@example.org>", "Käse und Brot = gut\n"},
      {"HTML only: tags, script and style gone, entities decoded",
       "Subject: html\n"
       "Content-Type: text/html; charset=UTF-8\n"
       "\n"
       "<html><head><style>p{color:red}</style><script>alert(1)</script></head>"
       "<body><p>Fish &amp; chips</p><p>for <b>two</b></p></body></html>\n",
       "Subject: html", nullptr},
  };
  for (const Case& c : cases) {
    ReadingText text = MessageReadingText(mime::MimeMessage::Parse(c.message));
    EXPECT_EQ(text.header, c.header) << c.why;
    if (c.body) {
      EXPECT_EQ(text.body, c.body) << c.why;
    }
  }
  ReadingText html = MessageReadingText(mime::MimeMessage::Parse(cases[2].message));
  EXPECT_NE(html.body.find("Fish & chips"), std::string::npos) << html.body;
  EXPECT_NE(html.body.find("for two"), std::string::npos) << html.body;
  for (const char* gone : {"<", "alert", "color"}) EXPECT_EQ(html.body.find(gone), std::string::npos) << gone;
}

// Paper has no attachment list beside the text: the printed body ends with it.
TEST(ReadingText, ThePrintedBodyListsTheAttachments) {
  ReadingText text = MessageReadingText(mime::MimeMessage::Parse(
      "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain\n\nSee the plan.\n"
      "--b\nContent-Type: application/pdf; name=plan.pdf\nContent-Disposition: attachment\n"
      "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--b--\n"));
  EXPECT_EQ(PrintedBody(text), "See the plan.\n\nAttachments:\n  plan.pdf  (application/pdf, 5 bytes)\n");
  EXPECT_EQ(PrintedBody(ReadingText{"", "no list", {}}), "no list");
}

TEST(ReadingText, JoinedWithOrWithoutTheHeader) {
  ReadingText text{"Subject: x", "body\n", {}};
  EXPECT_EQ(JoinedText(text, WithHeader::Yes), "Subject: x\n\nbody\n");
  EXPECT_EQ(JoinedText(text, WithHeader::No), "body\n");
  // No field to show: no empty line before the text either.
  EXPECT_EQ(JoinedText(ReadingText{"", "body\n", {}}, WithHeader::Yes), "body\n");
}

// The print thread reads its copy back as a message: the decoded lines must come back as its
// header and the text as its body, a body line that looks like a field included.
TEST(ReadingText, APrintCopyReadsBackAsHeaderAndBody) {
  testing_support::TempDir dir;
  ReadingText text = MessageReadingText(mime::MimeMessage::Parse(
      "From: =?UTF-8?Q?Fran=C3=A7oise?= <f@example.org>\nSubject: s\nContent-Type: text/plain\n\n"
      "Subject: not a field\nsecond line\n"));
  std::string copy = WritePrintCopy(dir.Path(), text.header, text.body);
  ASSERT_FALSE(copy.empty());
  store::MailMessage read = store::MailMessage::FromFile(copy);
  EXPECT_EQ(read.header, "From: Françoise <f@example.org>\nSubject: s\n");
  EXPECT_EQ(read.body, "Subject: not a field\nsecond line\n");
}

}  // namespace
