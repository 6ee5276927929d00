/*
 * Checks how MailMessage splits text into header and body, how it is built from settings, text or
 * a file, and the helpers that decode quoted-printable bodies, take the Bcc field and save a
 * message. Each test inspects the public header, body, filePath and flag fields that these calls
 * fill or change. The save test reads its own output back with FromFile, so the written layout and
 * the reader's split have to stay in step.
 */
#include <gtest/gtest.h>

#include "store/MailMessage.h"
#include "store/QuotedPrintable.h"
#include "support/TempDir.h"

namespace {

using store::MailMessage;
using testing_support::TempDir;

// The break is "\n\n" or "\n\r\n", and the newline ending the last header line stays in the
// header. A "\n\n" only at the very end counts as no break, so all is body, while a final "\n\r\n"
// leaves an empty body.
TEST(MailMessage, SplitsAtTheFirstEmptyLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string header;
    std::string body;
  } cases[] = {
      {"lf lf", "A: 1\nB: 2\n\nbody\n\nmore", "A: 1\nB: 2\n", "body\n\nmore"},
      {"lf cr lf", "A: 1\r\n\r\nbody", "A: 1\r\n", "body"},
      {"no break", "A: 1\nbody without break\n", "", "A: 1\nbody without break\n"},
      {"lf lf at the very end", "A: 1\n\n", "", "A: 1\n\n"},
      {"lf cr lf at the very end", "A: 1\n\r\n", "A: 1\n", ""},
      {"earliest break wins", "A: 1\n\r\nB\n\nC", "A: 1\n", "B\n\nC"},
  };
  for (const Case& c : cases) {
    MailMessage message = MailMessage::FromText(c.text);
    EXPECT_EQ(message.header, c.header) << c.name;
    EXPECT_EQ(message.body, c.body) << c.name;
  }
}

// Unlike FromText, a text without a break becomes all header here and the body is emptied.
TEST(MailMessage, ReplacedContentWithoutBreakIsAllHeader) {
  MailMessage message("Old: 1\n", "old body");
  message.ReplaceContent("To: a\nSubject: b\n");
  EXPECT_EQ(message.header, "To: a\nSubject: b\n");
  EXPECT_EQ(message.body, "");
  message.ReplaceContent("To: a\n\nHi");
  EXPECT_EQ(message.header, "To: a\n");
  EXPECT_EQ(message.body, "Hi");
}

TEST(MailMessage, FlagsStartFromTheSettings) {
  store::SenderSettings settings;
  settings.returnReceipt = true;
  settings.saveOutgoing = true;
  // The settings constructor copies returnReceipt into requestReceipt and saveOutgoing into
  // keepCopy.
  MailMessage message(settings);
  EXPECT_TRUE(message.requestReceipt);
  EXPECT_FALSE(message.sendNow);
  EXPECT_TRUE(message.keepCopy);
}

// FromFile turns "\r\n" into "\n" before splitting; an unreadable file still keeps its path.
TEST(MailMessage, ReadsAFileAsTextAndKeepsThePathWhenUnreadable) {
  TempDir dir;
  dir.Write("a.rcv", "From: x\r\nSubject: y\r\n\r\nline 1\r\nline 2\r\n");
  MailMessage message = MailMessage::FromFile(dir / "a.rcv");
  EXPECT_EQ(message.header, "From: x\nSubject: y\n");
  EXPECT_EQ(message.body, "line 1\nline 2\n");
  EXPECT_EQ(message.filePath, dir / "a.rcv");

  MailMessage missing = MailMessage::FromFile(dir / "none.rcv");
  EXPECT_EQ(missing.header, "");
  EXPECT_EQ(missing.body, "");
  EXPECT_EQ(missing.filePath, dir / "none.rcv");

  // Without an empty line every header search sees nothing and the body is the whole text.
  dir.Write("b.rcv", "From: x\r\nno empty line\r\n");
  MailMessage noBreak = MailMessage::FromFile(dir / "b.rcv");
  EXPECT_EQ(noBreak.header, "");
  EXPECT_EQ(noBreak.body, "From: x\nno empty line\n");
}

// Decoding needs text/plain, charset iso-8859-1 and quoted-printable, in any letter case and with
// the charset quoted or not, while a comment after the encoding prevents it. In the decoded body
// "=\n" joins "Caf" to "teria".
TEST(MailMessage, DecodesDeclaredQuotedPrintableOnReading) {
  struct Case {
    const char* name;
    const char* contentType;
    const char* encoding;
    bool decoded;
  } cases[] = {
      {"exact", "text/plain; charset=ISO-8859-1", "quoted-printable", true},
      {"other letter case", "Text/Plain; charset=\"iso-8859-1\"", "Quoted-Printable", true},
      {"trailing comment", "text/plain; charset=iso-8859-1", "quoted-printable (sure)", false},
      {"other charset", "text/plain; charset=utf-8", "quoted-printable", false},
      {"not plain", "text/html; charset=iso-8859-1", "quoted-printable", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("m.rcv", std::string("Content-Type: ") + c.contentType + "\nContent-Transfer-Encoding: " + c.encoding +
                           "\n\nCaf=E9=\nteria =3D ok\n");
    MailMessage message = MailMessage::FromFile(dir / "m.rcv");
    EXPECT_EQ(message.wasDecoded, c.decoded) << c.name;
    EXPECT_EQ(message.body, c.decoded ? "Caf\xE9teria = ok\n" : "Caf=E9=\nteria =3D ok\n") << c.name;
  }
}

// An '=' with fewer than two characters after it is copied unchanged.
TEST(DecodeQuotedPrintable, DecodesEscapesSoftBreaksAndOddInput) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"soft break joins lines", "ab=E9=\ncd", "ab\xE9" "cd"},
      {"soft break before cr lf", "ab=\r\ncd", "abcd"},
      {"doubled equals", "a==b", "a=b"},
      {"lower-case hex", "=c3=a9", "\xC3\xA9"},
      {"non-hex counts as zero", "=G1", std::string("\x01")},
      {"decoded cr dropped", "a=0Db", "ab"},
      {"equals at the end", "abc=", "abc="},
      {"one character after equals", "abc=4", "abc=4"},
  };
  for (const Case& c : cases) EXPECT_EQ(store::DecodeQuotedPrintableText(c.in), c.out) << c.name;

  MailMessage message("Subject: x\n", "=E9t=E9");
  // IfDeclared leaves the body alone without the declaring header lines and returns 0; Force
  // decodes anyway and returns 1.
  EXPECT_EQ(store::DecodeQuotedPrintable(message, store::DecodeMode::IfDeclared), 0);
  EXPECT_FALSE(message.wasDecoded);
  EXPECT_EQ(store::DecodeQuotedPrintable(message, store::DecodeMode::Force), 1);
  EXPECT_TRUE(message.wasDecoded);
  EXPECT_EQ(message.body, "\xE9t\xE9");
}

// The value loses the spaces after "Bcc:", and the header ends before the Bcc line.
TEST(TakeBccField, CutsTheHeaderAtTheBccLine) {
  MailMessage message("From: a\nTo: b\nBcc:   hidden@x, other@y\n", "body");
  EXPECT_EQ(store::TakeBccField(message), "hidden@x, other@y");
  EXPECT_EQ(message.header, "From: a\nTo: b\n");

  MailMessage none("From: a\n", "");
  none.bcc = "stale";
  EXPECT_EQ(store::TakeBccField(none), "");
  EXPECT_EQ(none.header, "From: a\n");
}

// Returns 1 on success and 0 on failure, and writes "\r\n" as the empty line. Only a successful
// save with StorePath::Yes records filePath, and a later call without a path reuses it.
TEST(SaveMessageFile, WritesHeaderEmptyLineAndBody) {
  TempDir dir;
  MailMessage message("From: a\nTo: b\n", "Hello\n");
  EXPECT_EQ(store::SaveMessageFile(message, std::nullopt, store::StorePath::Yes), 0);  // no path at all

  EXPECT_EQ(store::SaveMessageFile(message, dir / "x.out", store::StorePath::No), 1);
  EXPECT_EQ(dir.Read("x.out"), "From: a\nTo: b\n\r\nHello\n");
  EXPECT_FALSE(message.filePath);

  EXPECT_EQ(store::SaveMessageFile(message, dir / "y.out", store::StorePath::Yes), 1);
  EXPECT_EQ(message.filePath, dir / "y.out");
  message.body = "Changed\n";
  EXPECT_EQ(store::SaveMessageFile(message, std::nullopt, store::StorePath::Yes), 1);
  EXPECT_EQ(dir.Read("y.out"), "From: a\nTo: b\n\r\nChanged\n");

  // Read back, the saved file is the same message.
  MailMessage again = MailMessage::FromFile(dir / "y.out");
  EXPECT_EQ(again.header, message.header);
  EXPECT_EQ(again.body, message.body);

  EXPECT_EQ(store::SaveMessageFile(message, dir / "no/such/dir/z.out", store::StorePath::Yes), 0);
  EXPECT_EQ(message.filePath, dir / "y.out");
}

}  // namespace
