/*
 * Tests PrepareOutgoing, which takes a header, the user's text, attachments and whether the server
 * takes 8-bit data, and returns an OutgoingMessage with header, body and an eightBit flag. Each
 * test sends the result back through a reader and compares what comes out with what went in. One
 * reader is MimeMessage::Parse, the other is Python's email package run through ReadWithPython in
 * a temporary directory. The cases cover charset and transfer-encoding choice, mail that is
 * already MIME, base64 attachments, forwarded messages and attachment names of any length,
 * including the 78-column line limit.
 */
#include "mime/OutgoingMessage.h"

#include <gtest/gtest.h>

#include "mime/MimeMessage.h"
#include "support/Hex.h"
#include "support/IndependentReader.h"
#include "support/TempDir.h"

namespace mime {
namespace {

using testing_support::Hex;

// Returns the first line of the named field, without its line end or any folded continuation, or
// an empty string if there is none. Prefixing "\n" lets a field on the very first line match too,
// and it shifts offsets by one so that the offset found is where the field starts in m.header. For
// "A: 1\nB: 2\n", looking for "B" finds "\nB:" at 4 in the prefixed text, and m.header[4] is 'B'.
// The name matches case-sensitively.
std::string Field(const OutgoingMessage& m, std::string_view name) {
  std::size_t at = ("\n" + m.header).find("\n" + std::string(name) + ":");
  if (at == std::string::npos) return {};
  std::size_t end = m.header.find('\n', at);
  return m.header.substr(at, end - at);
}

TEST(OutgoingMessageTest, ChoosesCharsetAndTransferEncoding) {
  struct Case {
    const char* name;
    std::string text;
    EightBit eightBit;
    std::string contentType;
    std::string encoding;
  } cases[] = {
      {"utf-8, 8bit server", "Grüße\n", EightBit::Yes, "Content-Type: text/plain; charset=UTF-8",
       "Content-Transfer-Encoding: 8bit"},
      {"utf-8, 7bit server", "Grüße\n", EightBit::No, "Content-Type: text/plain; charset=UTF-8",
       "Content-Transfer-Encoding: quoted-printable"},
      {"latin-1 bytes", "Gr\xFC\xDF" "e\n", EightBit::Yes, "Content-Type: text/plain; charset=ISO-8859-1",
       "Content-Transfer-Encoding: 8bit"},
      {"line too long for 8bit", std::string(1200, 'a') + "ü\n", EightBit::Yes,
       "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: quoted-printable"},
      {"a NUL is no 8bit text", std::string("a\0ü\n", 5), EightBit::Yes, "Content-Type: text/plain; charset=UTF-8",
       "Content-Transfer-Encoding: quoted-printable"},
  };
  for (const Case& c : cases) {
    // The empty list means no attachments. The last argument says whether the server accepts 8-bit
    // data.
    OutgoingMessage out = PrepareOutgoing("Subject: x\n", c.text, {}, c.eightBit);
    EXPECT_EQ(Field(out, "MIME-Version"), "MIME-Version: 1.0") << c.name;
    EXPECT_EQ(Field(out, "Content-Type"), c.contentType) << c.name;
    EXPECT_EQ(Field(out, "Content-Transfer-Encoding"), c.encoding) << c.name;
    // Whatever was chosen, a reader gets the text back.
    MimeMessage read = MimeMessage::Parse(out.header + "\n" + out.body);
    std::string expected = c.text;
    // The Latin-1 case has no UTF-8 to compare with, so the reader is expected to return the same
    // word in UTF-8.
    if (c.contentType.find("ISO-8859-1") != std::string::npos) expected = "Grüße\n";
    // The NUL is the one byte the round trip is allowed to lose.
    std::erase(expected, '\0');
    EXPECT_EQ(read.Text(), expected) << c.name;
  }
}

TEST(OutgoingMessageTest, MimeMailAlreadyWrittenGoesAsItIs) {
  const std::string header = "Subject: Grüße\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n";
  // The header already declares MIME, so nothing is added or re-encoded, even for a 7-bit server
  // and 8-bit text.
  OutgoingMessage out = PrepareOutgoing(header, "Grüße\n", {}, EightBit::No);
  EXPECT_EQ(out.header, header);
  EXPECT_EQ(out.body, "Grüße\n");
}

TEST(OutgoingMessageTest, AttachmentsBecomeNamedBase64Parts) {
  std::string bytes;
  // Every byte value from 0 to 255, so the attachment must survive whatever encoding is chosen.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  OutgoingMessage out =
      PrepareOutgoing("Subject: files\n", "see attached\n", {{"bild ä.png", bytes}, {"notes.txt", "x"}}, EightBit::No);
  // Base64 and 7-bit text leave nothing 8-bit in the message.
  EXPECT_FALSE(out.eightBit);
  MimeMessage read = MimeMessage::Parse(out.header + "\n" + out.body);
  EXPECT_EQ(read.Text(), "see attached\n");
  ASSERT_EQ(read.Attachments().size(), 2u);
  EXPECT_EQ(read.Attachments()[0].name, "bild ä.png");
  EXPECT_EQ(read.Attachments()[0].type, "image/png");
  EXPECT_EQ(read.AttachmentBytes(0), bytes);
  EXPECT_EQ(read.Attachments()[1].name, "notes.txt");
  EXPECT_EQ(read.AttachmentBytes(1), "x");
  // The non-ASCII name goes out in RFC 2231 form: UTF-8, with the blank as %20 and ä as %C3%A4.
  EXPECT_NE(out.body.find("filename*=UTF-8''bild%20%C3%A4.png"), std::string::npos);
}

// A message forwarded whole, read back by an independent reader (Python's email package): the
// user's text is the first part and the enclosed message's fields and body come back byte for
// byte, or, where its bytes cannot travel as they are, the whole message comes back as a file.
TEST(OutgoingMessageTest, ForwardedMessageComesBackWhole) {
  // The folded X-Folded field checks that a field's continuation line stays part of that field.
  const std::string utf8Header = "From: Zo\xC3\xAB <z@example.org>\nSubject: Gr\xC3\xBC\xC3\x9F" "e\nX-Folded: one\n two\n";
  const std::string asciiHeader = "From: a@example.org\nSubject: plain\nX-Folded: one\n two\n";
  struct Case {
    const char* name;
    std::string header;
    std::string body;
    EightBit eightBit;
    std::string encoding;  // of the message/rfc822 part; empty: sent as forwarded.eml
  } cases[] = {
      {"ascii", asciiHeader, "body line\n--looks like a boundary\n\nend\n", EightBit::No, "7bit"},
      {"ascii, no last line end", asciiHeader, "body\nlast", EightBit::No, "7bit"},
      {"8-bit, 8bit server", utf8Header, "\xC3\xBC" "ber 100 \xE2\x82\xAC\n", EightBit::Yes, "8bit"},
      {"8-bit, 7bit server", utf8Header, "\xC3\xBC" "ber 100 \xE2\x82\xAC\n", EightBit::No, ""},
      {"line too long", asciiHeader, std::string(1200, 'a') + "\n", EightBit::Yes, ""},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    // The enclosed message is rebuilt as header, blank line, body, and these are the exact bytes
    // the Python reader must return.
    const std::string original = c.header + "\n" + c.body;
    OutgoingMessage out = PrepareOutgoing("Subject: Fwd: x\n", "see below\n",
                                          {{"", original, OutgoingAttachment::Kind::Message}}, c.eightBit);
    // The flag is set only when the enclosed part itself went as 8bit.
    EXPECT_EQ(out.eightBit, c.encoding == "8bit") << c.name;
    const std::string text = testing_support::ReadWithPython(dir, out.header + "\n" + out.body);
    // The Python reader prints the text part as a quoted string with escaped line ends.
    EXPECT_NE(text.find("\ntext \"see below\\n\"\n"), std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(text.find("defect"), std::string::npos) << c.name << "\n" << text;
    // With no encoding, the message is expected as a forwarded.eml file whose hex is the original
    // byte for byte, and with no enclosed-message lines.
    if (c.encoding.empty()) {
      EXPECT_NE(text.find("\nattachment \"forwarded.eml\" application/octet-stream " + Hex(original) + "\n"),
                std::string::npos)
          << c.name << "\n" << text;
      EXPECT_EQ(text.find("enclosed"), std::string::npos) << c.name;
      continue;
    }
    EXPECT_NE(out.body.find("Content-Type: message/rfc822\nContent-Transfer-Encoding: " + c.encoding + "\n"),
              std::string::npos)
        << c.name;
    // The expected Python output lists each enclosed header field in order, then the body, all
    // values in hex.
    std::string expected = "enclosed-at 1\n";
    for (std::size_t pos = 0; pos < c.header.size();) {
      std::size_t end = pos;
      // The search extends over each following line that starts with a blank, so a folded field
      // stays one entry. At the header's end, c.header[end + 1] reads the terminating NUL of the
      // string, which stops the loop.
      do end = c.header.find('\n', end + 1);
      while (c.header[end + 1] == ' ');
      std::string field = c.header.substr(pos, end - pos);
      std::size_t colon = field.find(':');
      // The value starts after ": ", so X-Folded's value is "one\n two", fold included.
      expected += "enclosed-header " + field.substr(0, colon) + " " + Hex(field.substr(colon + 2)) + "\n";
      pos = end + 1;
    }
    expected += "enclosed-body " + Hex(c.body) + "\n";
    EXPECT_NE(text.find(expected), std::string::npos) << c.name << "\n" << text;
  }
}

// Long names go as RFC 2231 continuations that keep every line short, and both our reader and an
// independent one get the exact name back.
TEST(OutgoingMessageTest, AttachmentNamesOfAnyLengthComeBackExactly) {
  std::string longUtf8;
  while (longUtf8.size() < 300) longUtf8 += "Grüße-€𝄞 ";  // 1- to 4-byte characters, and blanks
  longUtf8 += ".pdf";
  const std::string longAscii = "Quarterly report " + std::string(150, 'x') + " final (2).txt";
  struct Case {
    const char* what;
    std::string name;
    const char* written;  // how the name goes out, in the Content-Disposition field
  } cases[] = {
      {"short ascii", "notes.txt", "filename=\"notes.txt\""},
      {"long utf-8", longUtf8, "filename*0*=UTF-8''"},
      {"long ascii", longAscii, "filename*0=\"Quarterly report x"},
      {"quote, backslash, semicolon", "a \"b\\c\"; d.txt", "filename*=UTF-8''a%20%22b%5Cc%22%3B%20d.txt"},
      {"semicolon only", "a;b.txt", "filename=\"a;b.txt\""},
      {"long with quotes", std::string(80, 'q') + "\"" + std::string(80, 'q'), "filename*0*=UTF-8''qqq"},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    OutgoingMessage out = PrepareOutgoing("Subject: x\n", "see attached\n", {{c.name, "data"}}, EightBit::No);
    EXPECT_NE(out.body.find(c.written), std::string::npos) << c.what << "\n" << out.body;
    std::size_t longest = 0, column = 0;
    // Counts the length of every body line. The line end resets the column to zero.
    for (char ch : out.body) column = ch == '\n' ? 0 : column + 1, longest = std::max(longest, column);
    // 78 columns is the limit the continuations are meant to keep.
    EXPECT_LE(longest, 78u) << c.what << "\n" << out.body;
    MimeMessage read = MimeMessage::Parse(out.header + "\n" + out.body);
    ASSERT_EQ(read.Attachments().size(), 1u) << c.what;
    EXPECT_EQ(read.Attachments()[0].name, c.name) << c.what;
    std::string python = testing_support::ReadWithPython(dir, out.header + "\n" + out.body);
    // Python's output names each attachment in JSON quoting, so the exact name, with quotes and
    // backslashes, is compared.
    EXPECT_NE(python.find("\nattachment " + testing_support::Json(c.name) + " "), std::string::npos)
        << c.what << "\n" << python;
    EXPECT_EQ(python.find("\ndefect "), std::string::npos) << c.what << "\n" << python;
  }
}

}  // namespace
}  // namespace mime
