/*
 * Checks a store that indexes the backquoted section headers of a template file by byte offset and
 * writes one part of a named section into an output string, expanding macro words, conditions,
 * includes and the source message's header. The fixture makes a temporary directory the working
 * directory, writes the template there and builds a fresh TemplateStore for each Apply, passing
 * the same source message, macro context and macro state each time. ApplySection returns 1 when a
 * part was written, 0 when no section has the name, 3 when a $noquote line was met and -1 when an
 * include or the file itself could not be read.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "compose/TemplateStore.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using compose::NewMessage;
using compose::SectionPart;
using compose::TemplateStore;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

// Header of the source message: its Cc line makes @HEADERINFO:Cc@ true, the lack of a Bcc line
// makes @HEADERINFO:Bcc@ empty, and its Subject feeds the @UPPER@ case.
constexpr const char* kHeader =
    "From: Ann Smith <ann@x.org>\nSubject: Plans\nCc: bob@y.org\nDate: Thu, 7 Dec 1995 14:30:00 +0100\n";

class Templates : public ::testing::Test {
 protected:
  // m_dir is declared before m_cwd, so the directory exists before it becomes the working
  // directory, and relative include names such as sig.txt then resolve inside it.
  Templates() : m_cwd(m_dir.Path()) {
    // The value that @USERNAME@ expands to in the expected texts below.
    m_words.fromAddress = "me@home.org";
    // Include file holding a macro word and a $header line; the tests expect the word expanded but
    // $header kept as plain text, because included lines are only text.
    m_dir.Write("sig.txt", "-- \n@USERNAME@\n\n$header\n");
  }

  // One ApplySection outcome: its return code and the text it wrote.
  struct Applied {
    int result;
    std::string text;
  };

  // Applies one part of section "S" of a template file made of `file`.
  Applied Apply(const std::string& file, SectionPart part, NewMessage isNew = NewMessage::No,
                const std::string& name = "S") {
    m_dir.Write("ostr.tf", file);
    TemplateStore store(m_dir / "ostr.tf");
    // The output starts as "<" and loses its first character afterwards, so a call that replaced
    // the string instead of appending to it would come back one character short.
    Applied applied{0, "<"};
    applied.result = store.ApplySection(m_source, applied.text, name, part, isNew, m_words, m_state);
    applied.text.erase(0, 1);
    return applied;
  }

  TempDir m_dir;
  WorkingDirectory m_cwd;
  store::MailMessage m_source{kHeader, "Hi\n"};
  store::MacroContext m_words;
  store::MacroState m_state;
};

TEST_F(Templates, IndexesSectionsByByteOffset) {
  // CRLF and LF endings are mixed. A header is a line that starts with a backquote and holds a
  // second one, so the preamble and the one-backquote line are not headers, and the last header
  // has no line end at all.
  const std::string file =
      "preamble with a `quoted` word\r\n"
      "`Reply` and notes after the name\r\n"
      "hello\n"
      "`odd line: one backquote only\n"
      "`Two`parts` here\n"
      "\n"
      "`Last`";
  m_dir.Write("ostr.tf", file);
  TemplateStore store(m_dir / "ostr.tf");
  auto sections = store.Sections();
  ASSERT_EQ(sections.size(), 3u);

  const auto at = [&](const char* text) { return static_cast<std::int64_t>(file.find(text)); };
  EXPECT_EQ(sections[0].name, "Reply");
  // header is the offset of the header's backquote, start the byte after its line end (past the
  // CRLF here), and end the offset of the next header.
  EXPECT_EQ(sections[0].header, at("`Reply`"));
  EXPECT_EQ(sections[0].start, at("hello"));
  EXPECT_EQ(sections[0].end, at("`Two`"));
  EXPECT_EQ(sections[1].name, "Two`parts");  // between the first and the last backquote
  // find returns the LF that ends the Two line; one byte past it is the blank line, the first byte
  // of that section.
  EXPECT_EQ(sections[1].start, at("\n\n`Last`") + 1);
  EXPECT_EQ(sections[1].end, at("`Last`"));
  EXPECT_EQ(sections[2].name, "Last");
  // A header at the end of the file with no LF gives an empty section whose start and end are both
  // the file size.
  EXPECT_EQ(sections[2].start, static_cast<std::int64_t>(file.size()));
  EXPECT_EQ(sections[2].end, static_cast<std::int64_t>(file.size()));

  // A file that cannot be opened gives an empty index, not an error.
  EXPECT_TRUE(TemplateStore(m_dir / "missing.tf").Sections().empty());
}

TEST_F(Templates, AppliesEveryLineKindInOrder) {
  // Rules the cases pin down: the first part runs to the first $BODY line that is not skipped, and
  // gains an LF at its end only when it holds text; the second part runs from there to the next
  // header. Lines are joined with LF and the last one gets none. Lines starting with ;; are
  // comments. $if tests NEW, or a macro word for being non-empty, with ! or NOT negating and case
  // ignored. A skipped block counts nested $if and $end.
  struct Case {
    const char* what;
    const char* section;
    SectionPart part;
    NewMessage isNew;
    int result;
    const char* text;
  } cases[] = {
      {"first part ends in LF", "Hello\n$BODY rest ignored\nBye\n", SectionPart::First, NewMessage::No, 1, "Hello\n"},
      {"second part has no LF at its end", "Hello\n$BODY\nBye\nnow\n", SectionPart::Second, NewMessage::No, 1,
       "Bye\nnow"},
      {"no $BODY: first part is everything", "a\nb\n", SectionPart::First, NewMessage::No, 1, "a\nb"},
      {"no $BODY: second part is empty", "a\nb\n", SectionPart::Second, NewMessage::No, 1, ""},
      {"$body in any case", "a\n$body\nb", SectionPart::Second, NewMessage::No, 1, "b"},
      {"first part without text gets no LF", ";; note\n$BODY\nb", SectionPart::First, NewMessage::No, 1, ""},
      {"NEW for a new message", "$if NEW\nx\n$end\ny", SectionPart::First, NewMessage::Yes, 1, "x\ny"},
      {"NEW for a reply", "$if NEW\nx\n$end\ny", SectionPart::First, NewMessage::No, 1, "y"},
      {"!NEW for a reply", "$if !NEW\nx\n$end\ny", SectionPart::First, NewMessage::No, 1, "x\ny"},
      {"NOT NEW for a new message", "$IF not new\nx\n$END\ny", SectionPart::First, NewMessage::Yes, 1, "y"},
      {"macro word with a value", "$if @HEADERINFO:Cc@\ncc\n$end\ny", SectionPart::First, NewMessage::No, 1,
       "cc\ny"},
      {"macro word without a value", "$if @HEADERINFO:Bcc@\nbcc\n$end\ny", SectionPart::First, NewMessage::No, 1,
       "y"},
      {"NOT before an empty word", "$if NOT @HEADERINFO:Bcc@\nnone\n$end", SectionPart::First, NewMessage::No, 1,
       "none"},
      {"! before a word with a value", "$if !@HEADERINFO:Cc@\nnone\n$end\ny", SectionPart::First, NewMessage::No, 1,
       "y"},
      {"bare $if fails", "$if\nx\n$end\ny", SectionPart::First, NewMessage::Yes, 1, "y"},
      {"blank condition fails", "$if   \nx\n$end\ny", SectionPart::First, NewMessage::Yes, 1, "y"},
      {"$ifx is text", "$ifx\ny", SectionPart::First, NewMessage::No, 1, "$ifx\ny"},
      {"two $if in a skipped block, two $end", "$if NEW\n$if NEW\na\n$end\nb\n$end\nc", SectionPart::First,
       NewMessage::No, 1, "b\nc"},
      {"nested $if outside a skip", "$if !NEW\n$if NEW\na\n$end\nb\n$end\nc", SectionPart::First, NewMessage::No,
       1, "b\nc"},
      {";;$end is a comment", "$if NEW\n;;$end\na\n$end\nb", SectionPart::First, NewMessage::No, 1, "b"},
      {"$noquote in the first part", "a\n$noquote\n$BODY\nb", SectionPart::First, NewMessage::No, 3, "a\n"},
      {"$noquote in the second part", "a\n$BODY\n$NoQuote\nb", SectionPart::Second, NewMessage::No, 3, "b"},
      {"$noquote in a skipped block", "$if NEW\n$noquote\n$end\n$BODY", SectionPart::First, NewMessage::No, 1, ""},
      {"skipped $BODY does not end the first part", "a\n$if NEW\n$BODY\n$end\nb\n$BODY\nc", SectionPart::First,
       NewMessage::No, 1, "a\nb\n"},
      {"second part starts after the first $BODY line", "a\n$if NEW\n$BODY\n$end\nb\n$BODY\nc",
       SectionPart::Second, NewMessage::No, 1, "b\n"},
      {"single backquote is text", "a\n`b\nc", SectionPart::First, NewMessage::No, 1, "a\n`b\nc"},
      {"single backquote ends the $BODY search", "a\n`b\n$BODY\nc", SectionPart::Second, NewMessage::No, 1, ""},
      {"next header ends the section", "a\n$BODY\nb\n`T`\nc\n", SectionPart::Second, NewMessage::No, 1, "b"},
      {"header follows a text line directly", "Top\n$header\nEnd", SectionPart::First, NewMessage::No, 1,
       "Top" "From: Ann Smith <ann@x.org>\nSubject: Plans\nCc: bob@y.org\nDate: Thu, 7 Dec 1995 14:30:00 +0100\n"
       "\nEnd"},
      {"included lines are text, each with LF", "Top\n$file:  sig.txt  \nEnd", SectionPart::First,
       NewMessage::No, 1, "Top-- \nme@home.org\n\n$header\n\nEnd"},
      {"missing include stops the part", "Top\n$FILE:nothing.txt\nEnd", SectionPart::First, NewMessage::No, -1,
       "Top"},
      {"words expanded in text lines", "Re: @UPPER@@HEADERINFO:Subject@ for @USERNAME@", SectionPart::First,
       NewMessage::No, 1, "Re: PLANS for me@home.org"},
  };
  // Every case sits under a header named S, the name Apply looks for by default.
  for (const Case& c : cases) {
    Applied applied = Apply(std::string("`S`\n") + c.section, c.part, c.isNew);
    EXPECT_EQ(applied.result, c.result) << c.what;
    EXPECT_EQ(applied.text, c.text) << c.what;
  }
}

TEST_F(Templates, OversizeLinesAreToldInOneBoxPerOperation) {
  // Message boxes raised while this object lives are recorded in Boxes instead of being shown.
  testing_support::ScriptedDialogs dialogs;
  // Three 64 KiB lines: each is read on in pieces, and the three together make one box.
  const std::string longLine(64 * 1024, 'x');
  // Every x is counted below: an oversize line is warned about, but all of its bytes still reach
  // the output.
  Applied applied = Apply("`S`\n" + longLine + "\n" + longLine + "\nend\n" + longLine + "\n", SectionPart::First);
  EXPECT_EQ(applied.result, 1);
  EXPECT_EQ(std::count(applied.text.begin(), applied.text.end(), 'x'), 3 * 64 * 1024);
  // One box while the index was built, one while the section was applied.
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  // rfind from position 0 only matches at the start, so this checks that each box begins with the
  // count and then the first problem.
  for (const auto& box : dialogs.Boxes())
    EXPECT_EQ(box.text.rfind("3 problems, the first of them:\n\nWARNING: Oversize line encountered", 0), 0u)
        << box.text;
}

TEST_F(Templates, IncludesOnlyRegularFiles) {
  // A device never ends and a FIFO without a writer never opens: both once hung the template.
  ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
  // /dev/zero is a device, pipe is the FIFO above and . is a directory; each include fails with
  // -1, and the part stops before it.
  for (const char* name : {"/dev/zero", "pipe", "."}) {
    Applied applied = Apply(std::string("`S`\na\n$file:") + name + "\nb\n", SectionPart::First);
    EXPECT_EQ(applied.result, -1) << name;
    EXPECT_EQ(applied.text, "a") << name;
  }
}

TEST_F(Templates, FindsSectionsByExactName) {
  // Two sections share the name Reply, and a third differs from them only in case.
  const std::string file = "`Reply`\nfirst\n`Reply`\nsecond\n`reply`\nlower\n";
  // When names repeat, the first section is used.
  EXPECT_EQ(Apply(file, SectionPart::First, NewMessage::No, "Reply").text, "first");
  EXPECT_EQ(Apply(file, SectionPart::First, NewMessage::No, "reply").text, "lower");
  // Matching is case-sensitive, so REPLY finds nothing: the result is 0 and no text is written.
  Applied none = Apply(file, SectionPart::First, NewMessage::No, "REPLY");
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.text, "");

  std::vector<compose::MessageTemplate> sections = {{"Reply"}, {"fORWARD to list"}, {"Forward"}};
  // Index 1 is chosen although index 2 is named exactly Forward, so this match ignores case and
  // allows more text after the word.
  EXPECT_EQ(compose::DefaultForwardSection(sections), 1u);
  // A list without any forward section gives no default.
  EXPECT_EQ(compose::DefaultForwardSection({{"Reply"}}), std::nullopt);
}

// Header values are data: whatever a received message holds, it is never read as a directive, a file
// name or a condition operator.
TEST_F(Templates, TextFromTheMessageNeverBecomesADirective) {
  // secret.txt exists, so an include refused below is refused because of where its name came from,
  // not because the file is absent.
  m_dir.Write("secret.txt", "secret\n");
  // Names the include file through the environment, for the case that expects such a name to be
  // read.
  testing_support::ScopedEnvironment signature("OSTR_TEST_SIGNATURE", "sig.txt");
  // Expanded values only ever become text. A Subject holding $file, $HEADER, $noquote or $if is
  // copied as it is, and a $ from a header followed by template text stays text. A $file: whose
  // name comes from a header word fails with -1, while a name from @ENVIRONMENT: is read. A word
  // in $if is only tested for being non-empty, so NEW, NOT or ! inside its value change nothing.
  struct Case {
    const char* what;
    const char* header;
    const char* section;
    NewMessage isNew;
    int result;
    const char* text;
  } cases[] = {
      {"subject naming a file", "Subject: $file:/etc/passwd\n", "@HEADERINFO:Subject@\nend", NewMessage::No, 1,
       "$file:/etc/passwd\nend"},
      {"subject naming the header", "Subject: $HEADER\n", "@HEADERINFO:Subject@", NewMessage::No, 1, "$HEADER"},
      {"subject asking for no quote", "Subject: $noquote\n", "@HEADERINFO:Subject@", NewMessage::No, 1,
       "$noquote"},
      {"subject starting a condition", "Subject: $if NEW\n", "@HEADERINFO:Subject@\nafter", NewMessage::No, 1,
       "$if NEW\nafter"},
      {"dollar from the message, rest from the template", "X-D: $\n", "@HEADERINFO:X-D@file:secret.txt",
       NewMessage::No, 1, "$file:secret.txt"},
      {"file name from the message", "X-Sig: secret.txt\n", "a\n$file:@HEADERINFO:X-Sig@\nb", NewMessage::No, -1,
       "a"},
      {"file name from the environment", "", "a\n$file:@ENVIRONMENT:OSTR_TEST_SIGNATURE@\nb", NewMessage::No, 1,
       "a-- \nme@home.org\n\n$header\n\nb"},
      {"NEW inside a value", "Subject: Newsletter\n", "$if @HEADERINFO:Subject@\nx\n$end", NewMessage::No, 1, "x"},
      {"NOT inside a value", "Subject: Nothing new\n", "$if @HEADERINFO:Subject@\nx\n$end", NewMessage::Yes, 1,
       "x"},
      {"! inside a value", "Subject: Hi! there\n", "$if @HEADERINFO:Subject@\nx\n$end", NewMessage::No, 1, "x"},
      {"the template's NOT still counts", "Subject: Hi! there\n", "$if NOT @HEADERINFO:Subject@\nx\n$end",
       NewMessage::No, 1, ""},
  };
  for (const Case& c : cases) {
    // Each case swaps in a message with its own header and an empty body.
    m_source = store::MailMessage(c.header, "");
    Applied applied = Apply(std::string("`S`\n") + c.section, SectionPart::First, c.isNew);
    EXPECT_EQ(applied.result, c.result) << c.what;
    EXPECT_EQ(applied.text, c.text) << c.what;
  }
}

TEST_F(Templates, RebuildsTheIndexWhenTheFileChanges) {
  // Two sections are indexed at construction.
  m_dir.Write("ostr.tf", "`A`\na\n`B`\nb\n");
  TemplateStore store(m_dir / "ostr.tf");
  ASSERT_EQ(store.Sections().size(), 2u);

  // The editor saved a longer section A: B moved.
  m_dir.Write("ostr.tf", "`A`\na much longer first section\n`B`\nb\n`C`\nc\n");
  std::string out;
  // ApplySection sees the rewritten file and rebuilds the index before looking up B.
  EXPECT_EQ(store.ApplySection(m_source, out, "B", SectionPart::First, NewMessage::No, m_words, m_state), 1);
  EXPECT_EQ(out, "b");
  auto sections = store.Sections();
  ASSERT_EQ(sections.size(), 3u);
  // B's body now starts at 36: 4 bytes for the A header, 28 for A's longer line and 4 for the B
  // header.
  EXPECT_EQ(sections[1].start, 36);

  // A removed section is gone.
  m_dir.Write("ostr.tf", "`B`\nb\n");
  out.clear();
  // C was in the previous index, but the file no longer holds it, so the lookup returns 0.
  EXPECT_EQ(store.ApplySection(m_source, out, "C", SectionPart::First, NewMessage::No, m_words, m_state), 0);

  // A gone file keeps its index, so a use reports it unreadable rather than finding nothing.
  ASSERT_EQ(::unlink((m_dir / "ostr.tf").c_str()), 0);
  EXPECT_EQ(store.ApplySection(m_source, out, "B", SectionPart::First, NewMessage::No, m_words, m_state), -1);
}

TEST_F(Templates, NeverReadsAtStaleOffsetsEvenWhenTheFileLooksUnchanged) {
  const std::string path = m_dir / "ostr.tf";
  m_dir.Write("ostr.tf", "`A`\nxx\n`B`\nyy\n");
  // Times of the first version, put back after the rewrite.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  TemplateStore store(path);

  // Same size, same file, same time stamp: only the content moved B one byte up.
  {
    std::ofstream rewrite(path, std::ios::binary | std::ios::trunc);
    // Both versions are 14 bytes long.
    rewrite << "`A`\nx\n`B`\nyyy\n";
  }
  timespec times[2] = {before.st_atim, before.st_mtim};
  // Restores the access and modification times, so size and times match the indexed file.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  std::string out;
  // The store still finds B's new body, so matching size and times do not count as proof that the
  // index is current.
  EXPECT_EQ(store.ApplySection(m_source, out, "B", SectionPart::First, NewMessage::No, m_words, m_state), 1);
  EXPECT_EQ(out, "yyy");
  // B's body now starts at 10: 4 bytes of header A, 2 for x and its LF, and 4 of header B.
  EXPECT_EQ(store.Sections()[1].start, 10);
}

}  // namespace
