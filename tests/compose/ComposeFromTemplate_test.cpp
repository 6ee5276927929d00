/*
 * Tests the quoting of message text and the building of message bodies from a template file.
 * AppendQuotedText is checked on its own for prefixes, wrapping widths, signature handling and
 * byte-exact cuts of multi-byte characters. The Compose fixture writes a template file with five
 * backtick-named sections, registers a TemplateStore for it in the ObjectRegistry and unregisters
 * it on destruction. Body then runs ComposeFromTemplate on a fresh target whose old text must be
 * replaced. Sources include plain, MIME multipart and HTML mail.
 */
#include <gtest/gtest.h>

#include "compose/ComposeFromTemplate.h"
#include "compose/TemplateStore.h"
#include "kit/ObjectRegistry.h"
#include "support/TempDir.h"

namespace {

using compose::AppendQuotedText;
using compose::ComposeFromTemplate;
using compose::ComposeRequest;
using compose::NewMessage;
using compose::TemplateStore;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

// Defaults to stopping at the signature separator, the mode a reply uses.
std::string Quote(std::string text, std::string_view prefix, int width,
                  compose::QuoteEnd end = compose::QuoteEnd::AtSignature) {
  std::string out;
  AppendQuotedText(out, std::move(text), prefix, width, end);
  return out;
}

// Splits at LF without producing a trailing empty element, while empty lines in the middle come
// back as "".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    lines.emplace_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  return lines;
}

TEST(QuotedText, FollowsTheQuotingRules) {
  const std::string word300(300, 'w');
  const std::string word250(250, 'f');
  // "a" plus 100 two-byte characters is 201 bytes. Character 98 starts at byte 197, so the cut
  // falls at 197.
  std::string accented = "a";  // then 100 two-byte characters: 198 bytes would end inside one
  for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
  struct Case {
    const char* what;
    std::string text;
    const char* prefix;
    int width;
    std::string quoted;
  } cases[] = {
      {"each line gets the prefix", "one\ntwo\n", "> ", 74, "> one\n> two\n"},
      {"empty lines stay empty", "one\n\n\ntwo\n", ">", 74, ">one\n\n\n>two\n"},
      {"a last line without LF gets one", "one\ntwo", ">", 74, ">one\n>two\n"},
      {"signature separator ends the quote", "text\n-- \nme\n", ">", 74, ">text\n\n"},
      {"separator as the last line", "text\n-- ", ">", 74, ">text\n\n"},
      {"more after the dashes is no separator", "text\n-- x\n--\n", ">", 74, ">text\n>-- x\n>--\n"},
      {"CR shows as a blank", "a\rb\n", ">", 74, ">a b\n"},
      {"a long word goes on over further lines, each with the prefix", word300 + "\n", ">", 74,
       ">" + word300.substr(0, 74) + "\n>" + word300.substr(74, 74) + "\n>" + word300.substr(148, 74) + "\n>" +
           word300.substr(222, 74) + "\n>" + word300.substr(296) + "\n"},
      {"forwarding wraps at 198", word250 + "\nnext\n", "", compose::kForwardWidth,
       word250.substr(0, 198) + "\n" + word250.substr(198) + "\nnext\n"},
      {"a forwarded paragraph of one long line breaks at blanks", std::string(150, 'a') + " " + std::string(100, 'b'),
       "> ", compose::kForwardWidth, "> " + std::string(150, 'a') + "\n> " + std::string(100, 'b') + "\n"},
      {"width 0 means 76", word300, "", 0,
       word300.substr(0, 76) + "\n" + word300.substr(76, 76) + "\n" + word300.substr(152, 76) + "\n" +
           word300.substr(228) + "\n"},
      {"a UTF-8 character is never split", accented, "", compose::kForwardWidth,
       accented.substr(0, 197) + "\n" + accented.substr(197) + "\n"},
  };

  // A word with no blank is cut at the full width, so the 300 w's give lines of 74, 74, 74, 74 and
  // 4 after the prefix. Width 0 gives 76, 76, 76 and 72.
  for (const Case& c : cases) EXPECT_EQ(Quote(c.text, c.prefix, c.width), c.quoted) << c.what;

  // Latin-1 bytes that only look like the tail of a character are cut exactly.
  std::string latin(197, 'x');
  latin += "\xB0\xB0";
  // No lead byte precedes the two B0 bytes, so the cut stays at 198 and the line holds 198 bytes.
  EXPECT_EQ(Quote(latin, "", compose::kForwardWidth), latin.substr(0, 198) + "\n" + latin.substr(198) + "\n");
}

TEST(QuotedText, AForwardCarriesTheSignatureAReplyMayStopBeforeIt) {
  // A forward keeps the lines after "-- ", while a reply stops there and ends with an empty line.
  const std::string text = "Regards,\n-- \nAnn Example\nExample Ltd.\n";
  EXPECT_EQ(Quote(text, "> ", 74, compose::QuoteEnd::Whole), "> Regards,\n> -- \n> Ann Example\n> Example Ltd.\n");
  EXPECT_EQ(Quote(text, "> ", 74, compose::QuoteEnd::AtSignature), "> Regards,\n\n");
}

TEST(QuotedText, RewrapsToTheWidthLessThePrefix) {
  std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod x";
  ASSERT_EQ(line.size(), 73u);
  // Three lines of 70 characters with prefix ">" and width 74 leave 73 columns for text, so a
  // paragraph is re-flowed across lines.
  std::string text = line.substr(0, 70) + "\n" + line.substr(0, 70) + "\n" + line.substr(0, 70) + "\n";
  std::string quoted = Quote(text, ">", 74);

  std::string words;
  for (const std::string& l : Lines(quoted)) {
    ASSERT_EQ(l[0], '>');
    EXPECT_LE(l.size(), 74u) << l;  // 73 columns of text after the prefix
    words += l.substr(1) + " ";
  }
  EXPECT_EQ(words, line.substr(0, 70) + " " + line.substr(0, 70) + " " + line.substr(0, 70) + " ");
  EXPECT_GT(Lines(quoted).size(), 1u);

  // Quoted lines are not re-wrapped: what passes the width goes on the next line, none of it lost.
  std::string old = "> " + std::string(40, 'a') + " " + std::string(40, 'b') + "\n";
  // The already-quoted line is 83 characters, or 84 with the new ">". It breaks at its blank, and
  // the carried "b" words get only the new prefix, not "> ".
  EXPECT_EQ(Quote(old, ">", 74), ">> " + std::string(40, 'a') + "\n>" + std::string(40, 'b') + "\n");
}

class Compose : public ::testing::Test {
 protected:
  Compose() : m_cwd(m_dir.Path()) {
    // The file is written before TemplateStore reads it. The Reply, Silent, Late, Broken and New
    // sections test HEADERINFO fields, $noquote placed before or after $BODY, a missing $file
    // include and $if blocks.
    m_dir.Write("ostr.tf",
                "`Reply`\nOn @HEADERINFO:Date@ you wrote:\n$BODY\nBye\n"
                "`Silent`\nRe: @HEADERINFO:Subject@\n$noquote\n$BODY\nBye\n"
                "`Late`\nHi\n$BODY\n$noquote\nBye\n"
                "`Broken`\nTop\n$file:missing.txt\n$BODY\nBye\n"
                "`New`\n$if NEW\nDear reader,\n$end\n$BODY\n$if !NEW\nnot new\n$end\nYours\n");
    m_store = std::make_unique<TemplateStore>("ostr.tf");
    kit::ObjectRegistry::Instance().PutObject(compose::kTemplatesObjectName, m_store.get());
    m_request.quotePrefix = ">";
    m_request.width = 74;
  }
  ~Compose() override { kit::ObjectRegistry::Instance().RemoveObject(compose::kTemplatesObjectName, m_store.get()); }

  // Each call sets the section and builds into a fresh target holding "old text", which must not
  // survive.
  std::string Body(const std::optional<std::string>& section) {
    m_request.section = section;
    store::MailMessage target;
    target.body = "old text";
    ComposeFromTemplate(target, m_source, m_request);
    return target.body;
  }

  TempDir m_dir;
  WorkingDirectory m_cwd;
  std::unique_ptr<TemplateStore> m_store;
  // The subject holds "$file:" text so the tests can check that header values are inserted as
  // plain text.
  store::MailMessage m_source{"Date: today\nSubject: $file:/etc/passwd\n", "first line\n\nsecond line\n"};
  ComposeRequest m_request;
};

TEST_F(Compose, BuildsReplyBodies) {
  // The last template line gets no LF, while the quoted body keeps its empty middle line
  // unprefixed.
  EXPECT_EQ(Body("Reply"), "On today you wrote:\n>first line\n\n>second line\nBye");
  EXPECT_EQ(Body("Silent"), "Re: $file:/etc/passwd\nBye");  // the subject stays text
  EXPECT_EQ(Body("Late"), "Hi\n>first line\n\n>second line\nBye");
  // The failed include drops the quote and the line breaks around it, which leaves "TopBye".
  EXPECT_EQ(Body("Broken"), "TopBye");  // an unreadable include leaves the quote out
  // An unknown section and no section both give only the quoted source body.
  EXPECT_EQ(Body("Unknown"), ">first line\n\n>second line\n");
  EXPECT_EQ(Body(std::nullopt), ">first line\n\n>second line\n");
  // The source is no new message, so "$if !NEW" applies and "$if NEW" does not.
  EXPECT_EQ(Body("New"), ">first line\n\n>second line\nnot new\nYours");

  // With no prefix at all the body is left out; an empty prefix quotes it without a mark.
  m_request.quotePrefix.reset();
  EXPECT_EQ(Body("Reply"), "On today you wrote:\nBye");
  m_request.quotePrefix = "";
  EXPECT_EQ(Body("Reply"), "On today you wrote:\nfirst line\n\nsecond line\nBye");

  // A selection replaces the quoted body, and the source message stays unchanged.
  m_request.selection = "chosen words";
  EXPECT_EQ(Body("Reply"), "On today you wrote:\nchosen words\nBye");
  EXPECT_EQ(m_source.body, "first line\n\nsecond line\n");

  kit::ObjectRegistry::Instance().RemoveObject(compose::kTemplatesObjectName, m_store.get());
  // With the store unregistered no template is used, and the result is the selection plus LF.
  EXPECT_EQ(Body("Reply"), "chosen words\n");
}

TEST_F(Compose, QuotesTheDecodedTextOfMimeMail) {
  m_source = store::MailMessage(
      "Date: today\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=b\n",
      "--b\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
      "R3LDvMOfZSBhdXMgS8O2bG4uCg==\n"
      "--b\nContent-Type: text/html\n\n<p>Gr&uuml;&szlig;e aus K&ouml;ln.</p>\n--b--\n");
  // The base64 text/plain part is chosen over the HTML part and decoded before quoting.
  EXPECT_EQ(Body("Reply"), "On today you wrote:\n>Grüße aus Köln.\nBye");
  // HTML alone is quoted as its text.
  m_source.header = "Date: today\nContent-Type: text/html; charset=iso-8859-1\n";
  // A Latin-1 HTML body is turned into text: tags and the script are dropped, entities and Latin-1
  // bytes become UTF-8.
  m_source.body = "<p>Gr\xFC\xDF" "e <b>aus</b> K\xF6ln.</p><script>x()</script>";
  EXPECT_EQ(Body("Reply"), "On today you wrote:\n>Grüße aus Köln.\nBye");
}

TEST_F(Compose, BuildsNewMessages) {
  m_request.newMessage = NewMessage::Yes;
  store::MailMessage message;
  message.body = "leftover";
  m_request.section = "New";
  // The same message serves as source and target, and its leftover text is not quoted into the new
  // body.
  ComposeFromTemplate(message, message, m_request);
  EXPECT_EQ(message.body, "Dear reader,\nYours");
}

TEST_F(Compose, LeavesTheAnsweredMessageAsItIs) {
  std::string paragraph;
  for (int i = 0; i < 10; ++i) paragraph += "words that will be wrapped again and again ";
  m_source.body = paragraph + "\n";
  std::string body = Body("Reply");
  // Quoting re-wraps a copy, so the answered message body keeps its single long line.
  EXPECT_EQ(m_source.body, paragraph + "\n");
  EXPECT_GT(Lines(body).size(), 4u);
}

}  // namespace
