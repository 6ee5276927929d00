/*
 * Exercises MimeMessage on a nested multipart message with encoded headers and an RFC 2231
 * attachment name. Further cases cover an HTML-only related message with a cid image, mail without
 * MIME, malformed and oversized input, and a file that cannot be opened. The decoded text, header
 * values, attachment data and the Incomplete flag are checked against fixed expectations.
 * SinglePartText is tested at the end: it decodes one text/plain body from its Content-Type and
 * transfer encoding, and returns no value for anything else.
 */
#include "mime/MimeMessage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace mime {
namespace {

// A multipart/alternative message with an encoded subject and sender, a base64 ISO-8859-1 plain
// part, an HTML part, and a PDF attachment whose name is given in RFC 2231 form.
constexpr std::string_view kMixed =
    "From: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <joerg@example.org>\n"
    "To: someone@example.org\n"
    "Subject: =?UTF-8?B?UmVjaG51bmcg4oKsIDEwMA==?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n"
    "\n"
    "preamble\n"
    "--outer\n"
    "Content-Type: multipart/alternative; boundary=\"alt\"\n"
    "\n"
    "--alt\n"
    "Content-Type: text/plain; charset=ISO-8859-1\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "R3L832UsIGhpZXIgZGllIFJlY2hudW5nLgo=\n"
    "--alt\n"
    "Content-Type: text/html; charset=UTF-8\n"
    "\n"
    "<p>Gr&uuml;&szlig;e</p>\n"
    "--alt--\n"
    "--outer\n"
    "Content-Type: application/pdf\n"
    "Content-Disposition: attachment; filename*=UTF-8''Rechnung%20%E2%82%AC.pdf\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "--outer--\n";

TEST(MimeMessageTest, ReadsTextHeadersAndAttachmentsOfAMultipartMessage) {
  // Of the alternative parts, the plain one is chosen as the text. Its base64 ISO-8859-1 body
  // arrives as UTF-8.
  MimeMessage m = MimeMessage::Parse(kMixed);
  EXPECT_TRUE(m.IsMime());
  EXPECT_EQ(m.Kind(), TextKind::Plain);
  EXPECT_EQ(m.Text(), "Grüße, hier die Rechnung.\n");
  // Header lookup ignores case: "subject" finds Subject. Encoded words are decoded in both
  // headers.
  EXPECT_EQ(m.Header("subject"), "Rechnung € 100");
  EXPECT_EQ(m.Header("From"), "Jörg Müller <joerg@example.org>");
  ASSERT_EQ(m.Attachments().size(), 1u);
  EXPECT_EQ(m.Attachments()[0].name, "Rechnung €.pdf");
  EXPECT_EQ(m.Attachments()[0].type, "application/pdf");
  // The size is that of the decoded bytes, the nine of "%PDF-1.4\n", not of the base64 text.
  EXPECT_EQ(m.Attachments()[0].size, 9u);
  EXPECT_EQ(m.AttachmentBytes(0), "%PDF-1.4\n");
  // An index past the last attachment gives no value rather than failing.
  EXPECT_EQ(m.AttachmentBytes(1), std::nullopt);
}

TEST(MimeMessageTest, HtmlAloneIsShownCleanedAndItsCidImagesAreServed) {
  constexpr std::string_view html =
      "Content-Type: multipart/related; boundary=b\n"
      "\n"
      "--b\n"
      "Content-Type: text/html; charset=windows-1252\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "\n"
      "<html><head><script>steal()</script></head><body onload=3D\"x()\">\n"
      "<p>Preis: 5 =80</p><img src=3D\"http://tracker.example/p.gif\"><img src=3D\"cid:logo@x\">\n"
      "<form action=3D\"http://x\"><input name=3Dq></form></body></html>\n"
      "--b\n"
      "Content-Type: image/png\n"
      "Content-ID: <logo@x>\n"
      "Content-Transfer-Encoding: base64\n"
      "\n"
      "iVBORw0K\n"
      "--b--\n";
  // With no plain part, the HTML is the text. Quoted-printable "=3D" becomes "=", and windows-1252
  // byte 0x80 becomes "€".
  MimeMessage m = MimeMessage::Parse(html);
  ASSERT_EQ(m.Kind(), TextKind::Html);
  EXPECT_NE(m.Text().find("Preis: 5 €"), std::string::npos) << m.Text();
  // Script, event attributes, remote images and forms are removed, while the cid image reference
  // is kept.
  for (std::string_view gone : {"script", "steal", "onload", "tracker.example", "<form", "<input"})
    EXPECT_EQ(m.Text().find(gone), std::string::npos) << gone << " in " << m.Text();
  EXPECT_NE(m.Text().find("cid:logo@x"), std::string::npos);
  // ContentById finds the part by its Content-ID written with angle brackets, and returns the
  // decoded base64 bytes. An unknown ID gives no value.
  EXPECT_EQ(m.ContentById("<logo@x>"), std::string("\x89PNG\r\n", 6));
  EXPECT_EQ(m.ContentById("other@x"), std::nullopt);
  EXPECT_EQ(m.PlainText(), "Preis: 5 €\n");
}

TEST(MimeMessageTest, OldMailWithoutMimeReadsAsItsBody) {
  struct Case {
    const char* name;
    std::string_view message;
    std::string_view text;
  } cases[] = {
      {"ascii", "Subject: hi\n\nplain text\n", "plain text\n"},
      {"latin-1 bytes", "Subject: hi\n\nK\xE4se\n", "Käse\n"},
      {"utf-8 bytes", "Subject: hi\n\nK\xC3\xA4se\n", "Käse\n"},
      {"crlf", "Subject: hi\r\n\r\nline\r\n", "line\r\n"},
  };
  // Without MIME-Version each message is not MIME. Its body is the text, with bytes in either
  // Latin-1 or UTF-8 read as the same "Käse", and CR LF kept.
  for (const Case& c : cases) {
    MimeMessage m = MimeMessage::Parse(c.message);
    EXPECT_FALSE(m.IsMime()) << c.name;
    EXPECT_EQ(m.Kind(), TextKind::Plain) << c.name;
    EXPECT_EQ(m.Text(), c.text) << c.name;
    EXPECT_TRUE(m.Attachments().empty()) << c.name;
  }
}

// Hostile input: each is read as far as it goes, never crashes, hangs or grows without bound.
TEST(MimeMessageTest, MalformedMessagesAreReadAsFarAsTheyGo) {
  // 150 multiparts nested one in another. The deepest text is expected to be absent and the
  // message Incomplete, so nesting stops at a depth below that.
  std::string deep = "Content-Type: multipart/mixed; boundary=b0\n\n";
  for (int i = 1; i < 150; ++i)
    deep += "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n";
  deep += "--b149\nContent-Type: text/plain\n\ndeepest\n";
  MimeMessage nested = MimeMessage::Parse(deep);
  EXPECT_TRUE(nested.Incomplete());
  EXPECT_EQ(nested.Text().find("deepest"), std::string::npos);

  MimeMessage brokenBase64 = MimeMessage::Parse(
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nSGVs!!bG8g" "\x01" "d29y@bGQ=\n");
  EXPECT_EQ(brokenBase64.Text(), "Hello world");

  MimeMessage unknownCharset =
      MimeMessage::Parse("Content-Type: text/plain; charset=x-no-such-set\n\nK\xE4se\n");
  // An unknown charset does not drop the body: the byte 0xE4 still reads as "ä".
  EXPECT_EQ(unknownCharset.Text(), "Käse\n");

  MimeMessage missingBoundary = MimeMessage::Parse(
      "Content-Type: multipart/mixed; boundary=never\n\n--other\nContent-Type: text/plain\n\nstill here\n");
  // A boundary that never appears leaves the body unsplit, and its text still shows in the plain
  // text.
  EXPECT_NE(missingBoundary.PlainText().find("still here"), std::string::npos);

  MimeMessage noBoundaryParameter =
      MimeMessage::Parse("Content-Type: multipart/mixed\n\nbody without parts\n");
  // A multipart type without a boundary parameter yields no attachments.
  EXPECT_EQ(noBoundaryParameter.Attachments().size(), 0u);

  // The length 28 keeps the embedded NULs, which a plain string literal would end at. They are
  // removed from the text while the text around them stays.
  MimeMessage nuls = MimeMessage::Parse(std::string("Subject: a\0b\n\ntext\0with nul\n", 28));
  EXPECT_EQ(nuls.Text().find('\0'), std::string::npos);
  EXPECT_NE(nuls.Text().find("with nul"), std::string::npos);

  // Mislabelled text is most often Latin-1: it reads as that rather than as replacement marks.
  MimeMessage badUtf8 = MimeMessage::Parse("Content-Type: text/plain; charset=utf-8\n\n\xC3(\xFF\n");
  // "\xC3(" is no valid UTF-8 pair, so the whole body reads as Latin-1: 0xC3 gives "Ã" and 0xFF
  // gives "ÿ".
  EXPECT_EQ(badUtf8.Text(), "Ã(ÿ\n");

  MimeMessage empty = MimeMessage::Parse("");
  EXPECT_TRUE(empty.Text().empty());
  EXPECT_TRUE(empty.Attachments().empty());
}

TEST(MimeMessageTest, ALargePartIsCountedNotHeldAndTheTextIsCut) {
  testing_support::TempDir dir;
  const std::string path = dir / "big.rcv";
  {
    std::ofstream out(path, std::ios::binary);
    out << "Content-Type: multipart/mixed; boundary=z\n\n--z\nContent-Type: text/plain\n\n";
    const std::string line(99, 'a');
    // Lines of 99 characters plus a newline, 100 bytes each, make the text part about 1 MiB longer
    // than kMaxTextBytes.
    for (std::size_t i = 0; i < (kMaxTextBytes + (1u << 20)) / 100; ++i) out << line << '\n';
    out << "--z\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n";
    const std::string encoded = std::string(76, 'A') + "\n";  // 57 zero bytes a line
    // 52428800 / 57 = 919803 lines, each decoding to 57 bytes, which gives 52428771 bytes in all.
    for (int i = 0; i < 50 * 1024 * 1024 / 57; ++i) out << encoded;
    out << "--z--\n";
  }
  MimeMessage m = MimeMessage::FromFile(path);
  // The text is cut at kMaxTextBytes, but the attachment after it is still found and its full
  // decoded size counted.
  EXPECT_TRUE(m.Incomplete());
  EXPECT_LE(m.Text().size(), kMaxTextBytes);
  ASSERT_EQ(m.Attachments().size(), 1u);
  EXPECT_EQ(m.Attachments()[0].size, std::uint64_t(50 * 1024 * 1024 / 57) * 57);
}

TEST(MimeMessageTest, AnUnreadableFileIsAnEmptyMessage) {
  // A path that cannot be opened yields a message with no text and no headers instead of an error.
  MimeMessage m = MimeMessage::FromFile("/nonexistent/dir/x.rcv");
  EXPECT_TRUE(m.Text().empty());
  EXPECT_TRUE(m.Headers().empty());
}

}  // namespace
}  // namespace mime

#include "mime/PartText.h"

namespace mime {
namespace {

TEST(SinglePartTextTest, DecodesPlainTextAndDeclinesEverythingElse) {
  struct Case {
    const char* name;
    std::string_view type, encoding, body;
    std::optional<std::string> text;
  } cases[] = {
      {"base64 utf-8", "text/plain; charset=utf-8", "base64", "R3LDvMOfZQo=\n", "Grüße\n"},
      {"quoted-printable latin-1", "text/plain; charset=\"ISO-8859-1\"", "Quoted-Printable", "Gr=FC=DFe=\n!\n",
       "Grüße!\n"},
      {"no fields: bytes as they are", "", "", "K\xE4se\n", "Käse\n"},
      {"8bit koi8-r", "text/plain; charset=koi8-r", "8bit", "\xF0\xD2\xC9\xD7\xC5\xD4\n", "Привет\n"},
      {"html is no plain text", "text/html", "base64", "PHA+", std::nullopt},
      {"a multipart needs the part tree", "multipart/mixed; boundary=x", "", "--x\n", std::nullopt},
      {"unparsable type", "\x01\x02", "", "x", std::nullopt},
  };
  // The transfer encoding matches without regard to case. A soft line break "=\n" joins "Grüße"
  // and "!". With no fields the bytes are read as they are, 0xE4 becoming "ä". HTML, multipart and
  // a type that cannot be parsed all give no value.
  for (const Case& c : cases) EXPECT_EQ(SinglePartText(c.type, c.encoding, c.body), c.text) << c.name;
}

}  // namespace
}  // namespace mime
