/*
 * Feeds the parser messages built to cost much: a million parts or header fields, and HTML whose
 * markup never closes. Each runs in both detail levels under a ResourceGuard, which bounds its
 * time and peak memory growth. Incomplete must be set exactly when reading stopped at a limit, and
 * the part and field counts must stay at or below kMaxParts and kMaxHeaderFields. Further tests
 * compare a file read with a parse of the same text, check that stray markup stays as text, and
 * build parts in every boundary form the parser accepts so each one counts toward the limits.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "mime/HtmlText.h"
#include "mime/MimeMessage.h"
#include "support/HostileMime.h"
#include "support/TempDir.h"

namespace mime {
namespace {

using testing_support::HtmlMessage;
using testing_support::Repeated;
using testing_support::ResourceGuard;

// Generous bounds against a hang or a runaway: what these cost before was tens of seconds and
// hundreds of megabytes to gigabytes each.
constexpr double kHangSeconds = 5;
// Bounds the peak memory growth measured over one parse together with its plain text.
constexpr long kMemoryMegabytes = 200;

struct HostileCase {
  const char* name;
  std::string message;
  bool cut;  // reading stops at a limit
};

// Only the two huge-count messages are expected to stop at a limit; every HTML case is small
// enough in structure to be read whole, however long its text.
std::vector<HostileCase> HostileCases() {
  return {
      {"a million empty parts", testing_support::ManyEmptyParts(), true},
      {"a million header fields", testing_support::ManyHeaderFields(), true},
      {"200,000 \"<\" opening nothing", HtmlMessage(Repeated("<", 200000)), false},
      {"a megabyte of \"&\"", HtmlMessage(Repeated("&", 1 << 20)), false},
      {"\"&#\" and digits without end", HtmlMessage(Repeated("&#1", 300000)), false},
      {"a script never closed", HtmlMessage("<script>" + Repeated("</scrip", 100000)), false},
      {"comments never closed", HtmlMessage(Repeated("<!--", 100000)), false},
      {"declarations never closed", HtmlMessage(Repeated("<!x", 100000)), false},
      {"tags never closed", HtmlMessage(Repeated("<a b=", 100000)), false},
  };
}

TEST(HostileMessageTest, EachIsReadInBoundedTimeAndMemory) {
  for (const HostileCase& c : HostileCases()) {
    // Each message is parsed twice, once with the HTML cleaned for showing and once for plain text
    // alone, since each path has its own loops.
    for (MimeMessage::Detail detail : {MimeMessage::Detail::Full, MimeMessage::Detail::TextOnly}) {
      const bool full = detail == MimeMessage::Detail::Full;
      // The guard starts before Parse, so its time and memory cover both the parse and the
      // PlainText call.
      ResourceGuard guard;
      MimeMessage m = MimeMessage::Parse(c.message, detail);
      std::string plain = m.PlainText();
      EXPECT_LT(guard.Seconds(), kHangSeconds) << c.name << (full ? " (full)" : " (text only)");
      EXPECT_LT(guard.PeakGrowthMegabytes(), kMemoryMegabytes) << c.name << (full ? " (full)" : " (text only)");
      EXPECT_EQ(m.Incomplete(), c.cut) << c.name;
      EXPECT_LE(m.Attachments().size(), kMaxParts) << c.name;
      EXPECT_LE(m.Headers().size(), kMaxHeaderFields) << c.name;
    }
  }
}

// A file is cut where its text would be, and still read from the file as it goes.
TEST(HostileMessageTest, AFileIsCutLikeItsText) {
  testing_support::TempDir dir;
  const std::string path = dir / "parts.rcv";
  const std::string text = testing_support::ManyEmptyParts() + "trailing text\n";
  std::ofstream(path, std::ios::binary) << text;
  ResourceGuard guard;
  // FromFile reads the file as it goes, and its time and memory are bounded like a parse of the
  // text in memory.
  MimeMessage file = MimeMessage::FromFile(path);
  EXPECT_LT(guard.Seconds(), kHangSeconds);
  EXPECT_LT(guard.PeakGrowthMegabytes(), kMemoryMegabytes);
  MimeMessage parsed = MimeMessage::Parse(text);
  // The file must stop at the same limit, with the same parts and text as the in-memory parse,
  // although trailing text follows the cut.
  EXPECT_TRUE(file.Incomplete());
  EXPECT_EQ(file.Attachments().size(), parsed.Attachments().size());
  EXPECT_EQ(file.PlainText(), parsed.PlainText());
}

// Text that opens nothing is text: it is all there, in plain text and in the shown HTML.
TEST(HostileMessageTest, StrayMarkupIsKeptAsText) {
  MimeMessage lessThan = MimeMessage::Parse(HtmlMessage(Repeated("<", 200000)));
  // Every "<" survives into the plain text, and the shown HTML escapes each one as "&lt;".
  EXPECT_EQ(lessThan.PlainText(), Repeated("<", 200000));
  EXPECT_EQ(lessThan.Text(), Repeated("&lt;", 200000));
  // A megabyte of bare "&" characters are no references, so the plain text is the input unchanged.
  MimeMessage ampersands = MimeMessage::Parse(HtmlMessage(Repeated("&", 1 << 20)), MimeMessage::Detail::TextOnly);
  EXPECT_EQ(ampersands.PlainText(), Repeated("&", 1 << 20));
}

// A text-only parse, for searches, never cleans the HTML for showing; its plain text is the same.
TEST(HostileMessageTest, ATextOnlyParseReadsThePlainTextAlone) {
  const std::string message = HtmlMessage("<p style=\"x\">Preis &amp; <b>Leistung</b><script>s()</script></p>");
  MimeMessage full = MimeMessage::Parse(message);
  MimeMessage textOnly = MimeMessage::Parse(message, MimeMessage::Detail::TextOnly);
  // A text-only parse still classifies the body as HTML but leaves Text empty.
  EXPECT_EQ(textOnly.Kind(), TextKind::Html);
  EXPECT_TRUE(textOnly.Text().empty());
  EXPECT_EQ(textOnly.PlainText(), full.PlainText());
  // Tags are dropped, "&amp;" is decoded and the script's content is left out, both here and in
  // the full parse.
  EXPECT_EQ(textOnly.PlainText(), "Preis & Leistung\n");
}

// Builds the header and then count copies of delimiter plus part, with no closing delimiter, so
// the message ends in the middle of its last part.
std::string Parts(std::string_view header, std::string_view delimiter, std::string_view part, std::size_t count) {
  return std::string(header) + Repeated(std::string(delimiter) + std::string(part), count);
}

// Every way of making parts or fields counts toward the limits; a message below them is read whole.
TEST(HostileMessageTest, PartsAndFieldsStopAtTheirLimitsHoweverTheyAreMade) {
  // Twice the part limit, so each construction must hit the limit well before its end.
  constexpr std::size_t kOver = kMaxParts * 2;
  const std::string attachment = "Content-Type: application/octet-stream\n\nx\n";
  struct Case {
    const char* name;
    std::string message;
    bool cut;
  } cases[] = {
      {"plain boundary", Parts("Content-Type: multipart/mixed; boundary=b\n\n", "--b\n", attachment, kOver), true},
      {"CR LF and blanks after the boundary",
       Parts("Content-Type: multipart/mixed; boundary=b\r\n\r\n", "--b \t\r\n",
             "Content-Type: application/pdf\r\n\r\nx\r\n", kOver),
       true},
      {"boundary in RFC 2231 pieces",
       Parts("Content-Type: multipart/mixed; boundary*0=b; boundary*1=c\n\n", "--bc\n", attachment, kOver), true},
      {"quoted boundary with an escape",
       Parts("Content-Type: multipart/mixed; boundary=\"a\\\"b\"\n\n", "--a\"b\n", attachment, kOver), true},
      {"folded Content-Type", Parts("Content-Type: multipart/mixed;\n boundary=b\n\n", "--b\n", attachment, kOver),
       true},
      {"digest of empty messages", Parts("Content-Type: multipart/digest; boundary=b\n\n", "--b\n", "\nX: 1\n\nx\n", kOver),
       true},
      {"enclosed messages in a row", Repeated("Content-Type: message/rfc822\n\n", kOver), true},
      {"fields spread over parts",
       Parts("Content-Type: multipart/mixed; boundary=b\n\n", "--b\n", "A: 1\nB: 2\nC: 3\n\nx\n", kMaxParts / 2), true},
      {"fewer parts than the limit", Parts("Content-Type: multipart/mixed; boundary=b\n\n", "--b\n", attachment, kMaxParts - 10) + "--b--\n", false},
      {"dash lines that are no boundary",
       "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n" + Repeated("-- x\n--bb\n", kOver) + "--b--\n",
       false},
  };
  // Cases that use CR LF, trailing blanks after the boundary, RFC 2231 pieces, a quoted escape, a
  // folded header, a digest, or nested message/rfc822 must all count toward the limits. The
  // "fields spread over parts" case has only half as many parts as the limit, yet it is expected
  // to be cut, so fields in part headers count too. The "dash lines" case holds "--bb" lines that
  // differ from the boundary "b" and must not start parts.
  for (const Case& c : cases) {
    ResourceGuard guard;
    MimeMessage m = MimeMessage::Parse(c.message);
    EXPECT_LT(guard.Seconds(), kHangSeconds) << c.name;
    EXPECT_EQ(m.Incomplete(), c.cut) << c.name;
    EXPECT_LE(m.Attachments().size(), kMaxParts) << c.name;
  }
  // The second-to-last case is "fewer parts than the limit". Closed with "--b--", it is read
  // whole, with every one of its kMaxParts - 10 attachments.
  MimeMessage whole = MimeMessage::Parse(cases[std::size(cases) - 2].message);
  EXPECT_EQ(whole.Attachments().size(), kMaxParts - 10);
}

}  // namespace
}  // namespace mime
