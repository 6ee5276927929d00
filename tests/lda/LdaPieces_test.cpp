// The agent's pieces on their own: switches, user map, file names and the content rules.
#include <cstdio>
#include <gtest/gtest.h>

#include "lda/LdaSwitches.h"
#include "lda/MessageContent.h"
#include "lda/MessageFileName.h"
#include "lda/UserMap.h"

namespace lda {
namespace {

// One command line and the options ParseSwitches must give for it; map and input stay empty unless
// named.
struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  DeliveryMode mode;
  bool debug, verbose;
  std::optional<std::string> map, input;
  std::vector<std::string> arguments;
};

TEST(LdaSwitches, TableOfCommandLines) {
  // From the cases: a switch starts with - or / and its letter may be either case; A and F take
  // the rest of their argument as a path; P selects user-map mode and S simple mode, and the later
  // one wins; the first word that is not a switch starts the arguments, and everything after it is
  // kept as given.
  const SwitchCase cases[] = {
      {"plain user, simple mode by default", {"joe"}, DeliveryMode::Simple, false, false, {}, {}, {"joe"}},
      {"both prefixes, letters in any case", {"/p", "-d", "/V", "joe"}, DeliveryMode::UserMap, true, true, {}, {}, {"joe"}},
      {"map and input take the rest of the argument", {"-A/etc/mailaddr", "/f/tmp/in put", "joe"},
       DeliveryMode::Simple, false, false, "/etc/mailaddr", "/tmp/in put", {"joe"}},
      {"bare A and F name nothing", {"-A", "-F", "joe"}, DeliveryMode::Simple, false, false, {}, {}, {"joe"}},
      {"the last of P and S wins", {"-P", "-S", "joe"}, DeliveryMode::Simple, false, false, {}, {}, {"joe"}},
      {"unknown letters and a lone prefix are ignored", {"-X", "-", "/", "joe"}, DeliveryMode::Simple, false, false,
       {}, {}, {"joe"}},
      {"no user", {"-P"}, DeliveryMode::UserMap, false, false, {}, {}, {}},
      {"a switch after the user is an argument", {"joe", "-P"}, DeliveryMode::Simple, false, false, {}, {}, {"joe", "-P"}},
      {"two users", {"-V", "joe", "ann"}, DeliveryMode::Simple, false, true, {}, {}, {"joe", "ann"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LdaOptions o = ParseSwitches(c.args);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.debug, c.debug);
    EXPECT_EQ(o.verbose, c.verbose);
    EXPECT_EQ(o.mapPath, c.map);
    EXPECT_EQ(o.inputPath, c.input);
    EXPECT_EQ(o.arguments, c.arguments);
  }
}

// Serves the map string through fmemopen as a FILE* and, when lines is given, collects each line
// LookupUser reports.
MapLookup Lookup(const std::string& map, const std::string& user, std::vector<std::string>* lines = nullptr) {
  std::FILE* f = ::fmemopen(const_cast<char*>(map.data()), map.size(), "r");
  EXPECT_NE(f, nullptr);
  MapLookup r = LookupUser(f, user, [&](const std::string& l) {
    if (lines) lines->push_back(l);
  });
  std::fclose(f);
  return r;
}

TEST(UserMap, TableOfMaps) {
  using O = MapLookup::Outcome;
  // Each case gives the outcome and the directory found, and for a parse error the 1-based number
  // of the bad line.
  struct Case {
    const char* name;
    std::string map, user;
    O outcome;
    std::string directory;
    int line;
  } cases[] = {
      {"exact name", "joe /m/joe/\nann /m/ann/\n", "ann", O::Matched, "/m/ann/", 0},
      {"name in another case", "joe /m/joe/\n", "JOE", O::Matched, "/m/joe/", 0},
      {"first match wins", "joe /m/a/\njoe /m/b/\n", "joe", O::Matched, "/m/a/", 0},
      {"a star line catches the rest", "joe /m/joe/\n*any /m/rest/\n", "ann", O::Matched, "/m/rest/", 0},
      {"a star line above shadows later lines", "* /m/all/\njoe /m/joe/\n", "joe", O::Matched, "/m/all/", 0},
      {"unknown user goes to the first valid line, slash appended",
       "# users\npostmaster /m/post\njoe /m/joe/\n", "ann", O::Default, "/m/post/", 0},
      {"third and further words ignored", "joe /m/joe x y z\n", "joe", O::Matched, "/m/joe/", 0},
      {"tabs, CR LF and blank lines", "\r\n   \t\r\n\tjoe\t/m/joe\t\r\n", "joe", O::Matched, "/m/joe/", 0},
      {"a name is compared whole", "jo /m/jo/\njoey /m/joey/\n", "joe", O::Default, "/m/jo/", 0},
      {"last line without line feed", "joe /m/joe", "joe", O::Matched, "/m/joe/", 0},
      {"one word is an error, lines counted with comments and blanks", "# c\n\njoe /m/joe/\nbroken\n", "ann",
       O::ParseError, "", 4},
      {"a broken line after the match is never read", "joe /m/joe/\nbroken\n", "joe", O::Matched, "/m/joe/", 0},
      {"a comment only at the first column", " # not a comment\n", "ann", O::Default, "not/", 0},
      {"a NUL ends a line's text", std::string("joe /m/joe\0/elsewhere\n", 22), "joe", O::Matched, "/m/joe/", 0},
      {"a NUL before the directory leaves one word", std::string("joe\0 /m/joe/\n", 13), "joe", O::ParseError, "",
       1},
      {"empty map", "", "joe", O::NoEntry, "", 0},
      {"only comments", "# a\n#b c\n", "joe", O::NoEntry, "", 0},
  };
  // From the cases: each line holds a name and a directory; names are compared whole and without
  // regard to case, * matches anyone, and the first match wins and ends reading. A missing
  // trailing slash is added. An unknown user falls back to the first valid line, and a one-word
  // line that is reached is a parse error. # starts a comment only in the first column.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapLookup r = Lookup(c.map, c.user);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.directory, c.directory);
    // Line numbers count comment and blank lines and are checked only for parse errors.
    if (c.outcome == O::ParseError) {
      EXPECT_EQ(r.line, c.line);
    }
  }
}

TEST(UserMap, EveryLineReadIsReported) {
  std::vector<std::string> lines;
  Lookup("# c\r\nann /a\njoe /j\nzed /z\n", "joe", &lines);
  // Reading stops at the matching line, so zed is never reported; reported lines lose the LF but
  // keep a CR.
  EXPECT_EQ(lines, (std::vector<std::string>{"# c\r", "ann /a", "joe /j"}));
}

TEST(UserMap, ADirectoryIsNotAMap) {
  // fopen of / for reading succeeds on Linux but reading it fails, which must give ReadError
  // rather than an empty map.
  std::FILE* f = std::fopen("/", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LookupUser(f, "joe").outcome, MapLookup::Outcome::ReadError);
  std::fclose(f);
}

TEST(MessageFileName, TimeStampAndNumberedFallbacks) {
  // The name is the time as eight upper-case hex digits, then .rcv for index 0 or the index as
  // three decimal digits.
  EXPECT_EQ(MessageFileName(0x6B1D7EF1, 0), "6B1D7EF1.rcv");
  EXPECT_EQ(MessageFileName(0x1F, 0), "0000001F.rcv");
  EXPECT_EQ(MessageFileName(0x1F, 1), "0000001F.001");
  EXPECT_EQ(MessageFileName(0x1F, 42), "0000001F.042");
  EXPECT_EQ(MessageFileName(0x1F, 999), "0000001F.999");
  // Only the low 32 bits of the time are used, so 0x1'0000'001F gives 0000001F.
  EXPECT_EQ(MessageFileName(0x1'0000'001F, 0), "0000001F.rcv");  // eight digits, never nine
}

TEST(MessageContent, TableOfTexts) {
  using namespace std::string_literals;
  // From the cases: every CR is dropped and each LF becomes CR LF, an unfinished last line, even
  // one that held only a CR, is ended, a Ctrl-Z at the start of a line ends the input, and one
  // lone LF is always appended.
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"three lines with CR LF", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n\n"},
      {"LF line ends get CR LF", "a\nb\n", "a\r\nb\r\n\n"},
      {"empty input is a lone LF", "", "\n"},
      {"an unfinished last line is ended", "a\nb", "a\r\nb\r\n\n"},
      {"every CR is removed", "a\rb\r\r\n", "ab\r\n\n"},
      {"a lone CR still makes a line", "a\n\r", "a\r\n\r\n\n"},
      {"Ctrl-Z at a line start ends the input", "a\n\x1a rest\nmore\n", "a\r\n\n"},
      {"Ctrl-Z as the first byte", "\x1a" "a\n", "\n"},
      {"Ctrl-Z inside a line is copied", "a\x1a" "b\n\x1a", "a\x1a" "b\r\n\n"},
      {"Ctrl-Z after a CR is not at the line start", "\r\x1a\n", "\x1a\r\n\n"},
      {"NUL and 8-bit bytes are copied", "a\0b\xff\n"s, "a\0b\xff\r\n\n"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertMessageText(c.in), c.out);
  }
}

TEST(MessageContent, ChunkBoundariesDoNotMatter) {
  const std::string input = "From: a\r\n\r\nline\r\r\n\rx\x1a\ny\n\x1a tail\n";
  const std::string whole = ConvertMessageText(input);
  // Pieces of 1, 2, 3 and 7 bytes split CR LF pairs and put Ctrl-Z at piece starts, so line state
  // must carry across Feed calls.
  for (std::size_t size : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(size);
    MessageContentFilter filter;
    std::string out;
    // The loop ends early when Feed returns false; after Finish the output must still equal the
    // whole-text conversion.
    for (std::size_t i = 0; i < input.size() && filter.Feed(std::string_view(input).substr(i, size), out); i += size) {
    }
    filter.Finish(out);
    EXPECT_EQ(out, whole);
  }
  // Traced: both CRs in line\r\r\n drop, the Ctrl-Z after x is kept because it is in mid-line, and
  // the Ctrl-Z opening the tail line ends the text before the closing LF.
  EXPECT_EQ(whole, "From: a\r\n\r\nline\r\nx\x1a\r\ny\r\n\n");
}

}  // namespace
}  // namespace lda
