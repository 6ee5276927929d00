/*
 * Tests the search-expression language. NormaliseExpression upper-cases terms not marked
 * case-sensitive, and MessageTextSearch and SearchMessage match an expression against the header
 * areas and body of a message. The cases cover areas in braces, the operators |, & and ! with
 * grouping, quoted terms with doubled quotes, whole-word ~, case-sensitive ^ and sound-alike &.
 * They also cover length limits, MIME decoding and case folding beyond ASCII.
 */
#include <gtest/gtest.h>

#include "addressing/SearchExpression.h"
#include "store/MailMessage.h"

namespace {

using addressing::SearchMessage;

// The expression is taken by value because NormaliseExpression rewrites it in place before the
// search uses it.
bool Matches(const std::string& messageText, std::string expression) {
  addressing::NormaliseExpression(expression);
  store::MailMessage message = store::MailMessage::FromText(messageText);
  return addressing::MessageTextSearch(message, expression);
}

// INVOICE appears only in the Subject and boss only in From. The body has URGENT in capitals,
// concatenate but no word cat, and Karl for the sound-alike cases.
const std::string kInvoice =
    "From: Boss Man <boss@corp.com>\n"
    "To: me@home.org\n"
    "Subject: Invoice 42 overdue\n"
    "X-PRIORITY: 1 (Highest)\n"
    "\n"
    "Dear customer,\nplease concatenate the files. URGENT: pay now.\nKarl\n";

// The To field continues on an indented line, X-Priority is written in a different case from
// kInvoice, and the body holds the word cat and a quoted "mat".
const std::string kRefund =
    "From: alice@shop.example\n"
    "To: me@home.org,\n  second@home.org\n"
    "Subject: About your order\n"
    "X-Priority: 3\n"
    "\n"
    "We issued a refund for the invoice. The cat sat on the \"mat\".\n";

TEST(NormaliseExpression, UpperCasesTermsUnlessMarkedCaseSensitive) {
  // From the rows: an area letter and its header name are upper-cased, and so is text inside
  // quotes. A ^ keeps its term's case up to the next operator, and bytes beyond ASCII are left as
  // they are.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"{s}Invoice|^Refund", "{S}INVOICE|^Refund"},
      {"\"a \"\"b\"\" c\"&^\"Keep \"\"Me\"\"\"", "\"A \"\"B\"\" C\"&^\"Keep \"\"Me\"\"\""},
      {"!(ab|cd)&{h:x-prio}one", "!(AB|CD)&{H:X-PRIO}ONE"},
      {"~cat \"&carl\"", "~CAT \"&CARL\""},
      {"caf\xE9", "CAF\xE9"},
      {"{s}^Invoice", "{S}^Invoice"},
      {"^Müller|müller", "^Müller|MüLLER"},  // the caret covers the letters after the ü too
  };
  for (const Case& c : cases) {
    std::string expression = c.in;
    addressing::NormaliseExpression(expression);
    EXPECT_EQ(expression, c.out) << c.in;
  }
}

TEST(SearchMessage, AreasOperatorsAndTerms) {
  // {S}, {F} and {T} look in one header field, {H} in the whole header and {H:name} in that one
  // line, while {B} looks in the body. Terms without braces look everywhere.
  struct Case {
    const char* expression;
    bool invoice;
    bool refund;
  } cases[] = {
      {"{S}invoice|refund", true, true},       // REFUND anywhere, INVOICE only in the Subject line
      {"{S}invoice", true, false},
      {"!{F}boss", false, true},
      {"{T}second@home", false, true},         // a continuation line belongs to its field
      {"{B}invoice", false, true},
      {"{M}dear", true, false},
      {"{H}x-priority: 1", true, false},
      {"{H:X-Priority}1", true, false},        // the name matches whatever the case after its first letter
      {"{H:X-Priority}42", false, false},      // 42 is in the Subject, not in that line
      {"{H:X-Priority}(3|1)", true, true},
      {"{O}invoice", false, false},
      {"^Urgent", false, false},
      {"Urgent", true, false},
      {"{S}^Invoice", true, false},
      {"{S}^INVOICE", false, false},
      {"~cat", false, true},                   // not inside "concatenate"
      {"cat", true, true},
      {"\"\"\"mat\"\"\"", false, true},
      {"\"&Carl\"", true, false},
      {"(refund|invoice)&{F}boss", true, false},
      {"!(refund|invoice)", false, false},
      {"invoice bogus", false, false},          // two terms without an operator: the later decides
      {"bogus invoice", true, true},
      {"(invoice", true, true},                 // a missing ")" ends the group at the end
      {"(\"a)b\"|overdue)", true, false},        // a ")" inside quotes closes no group
      {"{S", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(kInvoice, c.expression), c.invoice) << c.expression;
    EXPECT_EQ(Matches(kRefund, c.expression), c.refund) << c.expression;
  }
}

TEST(SearchMessage, AndAndOrLeanToTheRight) {
  // Each message holds some of the words A1, B1, C1.
  struct Case {
    const char* words;
    const char* expression;
    bool result;
  } cases[] = {
      {"B1", "a1|b1&c1", false},
      {"A1", "a1|b1&c1", true},
      {"B1 C1", "a1|b1&c1", true},
      {"C1", "a1&b1|c1", false},
      {"A1 C1", "a1&b1|c1", true},
      {"A1 B1", "a1&b1|c1", true},
  };
  // a1|b1&c1 reads as a1|(b1&c1), and a1&b1|c1 as a1&(b1|c1). So with only C1 the second is false,
  // though (a1&b1)|c1 would be true.
  for (const Case& c : cases)
    EXPECT_EQ(Matches(std::string("Subject: s\n\n") + c.words + "\n", c.expression), c.result)
        << c.words << " / " << c.expression;
}

TEST(SearchMessage, AMessageWithoutEmptyLineHasNoHeader) {
  // Without a blank line the whole text counts as body, so the From and Subject lines are found by
  // {B} and by bare terms but by no header area.
  const std::string text = "From: boss@corp\nSubject: invoice\n";
  EXPECT_FALSE(Matches(text, "{F}boss"));
  EXPECT_FALSE(Matches(text, "{S}invoice"));
  EXPECT_FALSE(Matches(text, "{H}invoice"));
  EXPECT_TRUE(Matches(text, "{B}invoice"));
  EXPECT_TRUE(Matches(text, "boss"));
}

TEST(SearchMessage, SoundAlikeLooksAtEveryWord) {
  EXPECT_TRUE(Matches("Subject: s\n\nRegards,\nKarl\n", "\"&Carl\""));
  EXPECT_TRUE(Matches("Subject: s\n\nsee Phil soon\n", "\"&Fill\""));
  // Fill codes like Phil but not like Bill.
  EXPECT_FALSE(Matches("Subject: s\n\nsee Bill soon\n", "\"&Fill\""));
  // An empty sound-alike term matches nothing, even in an empty body.
  EXPECT_FALSE(Matches("Subject: s\n\n\n", "\"&\""));
  // A one-letter code against a one-letter text.
  EXPECT_TRUE(SearchMessage("", "B", "\"&B\""));
}

TEST(SearchMessage, OverlongPartsAreCutAndDeepNestingEnds) {
  std::string body = "Subject: s\n\n" + std::string(259, 'A') + "\n";
  // The body line holds 259 A's, so the 300-letter term matches only after it is cut to the same
  // length.
  EXPECT_TRUE(Matches(body, std::string(300, 'a')));  // cut to 259 characters
  EXPECT_FALSE(Matches(body, "{H:" + std::string(200, 'X') + "}a"));
  std::string deep(5000, '(');
  // 5000 nested groups give a plain false.
  EXPECT_FALSE(Matches(body, deep + "a"));
  std::string header = "X-Long: " + std::string(2000, 'y') + "z\n";
  // These direct calls skip NormaliseExpression, so their terms are written in capitals. Only
  // {H:name} limits how much of its line is searched; {H} over the whole header still finds the
  // final z.
  EXPECT_FALSE(SearchMessage(header, "", "{H:X-Long}Z"));  // beyond the part of the line searched
  EXPECT_TRUE(SearchMessage(header, "", "{H}Z"));
}

}  // namespace

namespace {

// Words a reader sees in MIME mail, found where they are shown, not where the bytes lie.
TEST(MessageTextSearch, LooksAtDecodedTextAndHeaders) {
  // Sender and subject are RFC 2047 encoded words and the text part is base64, so the terms below
  // match only after decoding. The second part is marked as an attachment, and its text is never
  // body text.
  const std::string mime =
      "From: =?UTF-8?Q?Ren=C3=A9_Dupont?= <rene@example.org>\n"
      "Subject: =?ISO-8859-1?B?UmVjaG51bmcgZvxyIE3kcno=?=\n"
      "MIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\n"
      "\n"
      "--b\n"
      "Content-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: base64\n"
      "\n"
      "UGxlYXNlIHBheSB0aGUgaW52b2ljZSBpbiBFVVIuCg==\n"
      "--b\n"
      "Content-Type: text/html\n"
      "Content-Disposition: attachment; filename=x.html\n"
      "\n"
      "<p>attachedword</p>\n"
      "--b--\n";
  // Quoted-printable joins "Spe=" and the next line into one word, while the tags and the script
  // element are not searchable body text.
  const std::string html =
      "Subject: news\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
      "<p>Spe=\ncial <b>offer</b></p><script>hiddenword</script>\n";
  struct Case {
    const char* name;
    const std::string& message;
    const char* expression;
    bool found;
  } cases[] = {
      {"base64 text part", mime, "{B}invoice", true},
      {"raw base64 no longer matches", mime, "{B}UGxlYXNl", false},
      {"decoded subject", mime, "{S}März", true},
      {"decoded sender", mime, "{F}René", true},
      {"encoded form no longer matches", mime, "{S}UmVjaG51bmc", false},
      {"attachment text is no body text", mime, "{B}attachedword", false},
      {"html text", html, "{B}special & {B}offer", true},
      {"html tags are no text", html, "{B}<b>", false},
      {"script is no text", html, "{B}hiddenword", false},
      {"plain mail as before", kInvoice, "{B}concatenate", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.message, c.expression), c.found) << c.name;
}

}  // namespace

namespace {

// Letters beyond ASCII in decoded UTF-8 text match in either case, while text in an 8-bit
// character set still matches byte for byte.
TEST(MessageTextSearch, IgnoresTheCaseOfEveryScript) {
  // Holds Latin-1 capitals in a raw header and an encoded sender and subject. The body has
  // accented words, Greek capitals, a lone \xE9 byte that is not valid UTF-8, and a last line of
  // Ü, 256 A's and two É's.
  const std::string utf8 =
      "From: =?UTF-8?Q?Ren=C3=A9_M=C3=BCller?= <rene@example.org>\n"
      "Subject: =?UTF-8?B?0J/RgNC40LLQtdGCINC40Lcg0JzQntCh0JrQktCr?=\n"
      "X-Stadt: M\u00DCNCHEN\n"
      "Content-Type: text/plain; charset=utf-8\n"
      "\n"
      "Herr M\u00DCLLER schreibt: l'\u00E9t\u00E9, \u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3, caf\xE9.\n"
      "\u00DC" + std::string(256, 'A') + "\u00C9\u00C9\n";
  // Declared ISO-8859-1 and compared byte for byte: \xDC matches only the same byte, and \xC4\xA2
  // forms a valid UTF-8 sequence yet is still matched as two bytes.
  const std::string latin1 =
      "Subject: Rechnung\nContent-Type: text/plain; charset=iso-8859-1\n\nHerr M\xDCLLER zahlt \xC4\xA2 5.\n";
  // A term longer than the limit, cut inside its last letter.
  const std::string cutTerm = "{B}\"\u00FC" + std::string(256, 'a') + "\u00E9\u00E9\"";
  struct Case {
    const char* name;
    const std::string& message;
    std::string expression;
    bool found;
  } cases[] = {
      {"ASCII as before", utf8, "{B}herr & {F}rene", true},
      {"small Latin-1 letters find capitals", utf8, "{B}müller", true},
      {"capitals find small letters, beside a stray 8-bit byte", utf8, "{B}ÉTÉ", true},
      {"in an encoded sender", utf8, "{F}RENÉ", true},
      {"Cyrillic in an encoded subject", utf8, "{S}москвы", true},
      {"Greek, final sigma too", utf8, "{B}σίσυφος", true},
      {"a named header line", utf8, "{H:X-Stadt}münchen", true},
      {"a whole word", utf8, "{B}~müller", true},
      {"no whole word before a letter beyond ASCII", utf8, "{B}~ÉT", false},
      {"nor after one", utf8, "{B}~\"TÉ,\"", false},
      {"a whole word beyond ASCII", utf8, "{B}~été", true},
      {"case-sensitive stays exact", utf8, "{B}^Müller", false},
      {"case-sensitive in the right case", utf8, "{B}^MÜLLER", true},
      {"accents still count", utf8, "{B}ete", false},
      {"a term cut inside a letter", utf8, cutTerm, true},
      {"an 8-bit term in 8-bit text", latin1, "{B}m\xDCller", true},
      {"its bytes, not its letters", latin1, "{B}m\xFCller", false},
      {"8-bit bytes that happen to look like UTF-8", latin1, "{B}\"\xA2 5\"", true},
      {"a UTF-8 term is no 8-bit text", latin1, "{B}müller", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.message, c.expression), c.found) << c.name;
}

}  // namespace
