/*
 * Tests printing a mail: filling print templates with a message's header and body as plain draft
 * text or RTF, reading that RTF back with the program's own reader, and the jobs that print
 * through a printer object, append drafts to a port file, or hand them to a spooler program. Fill
 * turns a template into output, ReadRtf parses RTF output, and PlainText flattens the parsed
 * document into one string so whole texts can be compared. RecordingPrinter and a shell-script
 * spooler stand in for the printing device and keep what reached them. The job tests switch the
 * working directory to a temporary one, and the files they check, such as msg.rtf, lpt1 and args,
 * are read from there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "store/MailMessage.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "work/MessagePrinting.h"
#include "work/PrintTemplate.h"
#include "work/RtfReader.h"

namespace {

using testing_support::TempDir;
using testing_support::WorkingDirectory;

// Each call builds a fresh macro context, with the message as its source, and a fresh macro state,
// so nothing carries over between cases.
std::string Fill(const std::string& templ, const store::MailMessage& message, work::PrintStyle style) {
  std::istringstream in(templ);
  store::MacroContext words;
  words.source = const_cast<store::MailMessage*>(&message);
  store::MacroState state;
  return work::FillPrintTemplate(in, message, words, style, state);
}

// All text of the document, paragraphs separated by line feeds.
std::string PlainText(const work::RtfDocument& doc) {
  // Every paragraph ends with a line feed, the last one too, so a document holding just "x" reads
  // back as "x\n". This is why expected texts below end in a line feed even where the RTF has no
  // \par.
  std::string out;
  for (const auto& p : doc.paragraphs) {
    for (const auto& r : p.runs) out += r.text;
    out += '\n';
  }
  return out;
}

// Reads the template from the build's shipped data directory. A missing file gives an empty string
// rather than an error, so the later asserts fail instead of this helper.
std::string ShippedTemplate(const char* name) {
  std::ifstream in(std::string(OSTR_SHIPPED_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each line end becomes \par and the text always ends with one more, so "a\tb\n" gives two
// paragraphs, the second empty. A backslash is doubled, so "\par" inside the text stays text and
// is not a control word.
TEST(PrintTemplate, EscapesTextForRtf) {
  struct Case {
    const char* name;
    std::string text;
    std::string rtf;
  } cases[] = {
      {"tab and line end", "a\tb\n", "a\\tab b\\par \n\\par \n"},
      {"braces and backslash", "{x}\\par", "\\{x\\}\\\\par\\par \n"},
      {"empty text still ends a paragraph", "", "\\par \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(work::RtfEscaped(c.text), c.rtf) << c.name;
}

TEST(PrintTemplate, HeaderAndBodyLinesFollowTheTemplate) {
  store::MailMessage message("Subject: hi\n", "text\n");
  struct Case {
    const char* name;
    std::string templ;
    std::string draft;
  } cases[] = {
      {"no $header line prints no header", "top\n$Body\n", "top\ntext\n"},
      {"two $Body lines print the body twice", "$BODY\n$body please\n", "text\ntext\n"},
      {"letter case does not matter", "$HEADER\n", "Subject: hi\n"},
      {"a word inside the line is not a directive", "x $Body\n", "x $Body\n"},
  };
  // A directive is a whole line starting with $header or $body in any letter case. Anything after
  // the word is dropped, as "$body please" shows, and any other line is copied as it stands.
  for (const Case& c : cases) EXPECT_EQ(Fill(c.templ, message, work::PrintStyle::Draft), c.draft) << c.name;
}

// A value from the mail can neither become a directive nor RTF markup.
TEST(PrintTemplate, MailValuesInTemplateWordsStayText) {
  // The subject holds both a directive word and RTF control text, while the body holds a marker
  // that must not appear in either output.
  store::MailMessage message("Subject: $Body}{\\page \\b evil\n", "secret body\n");
  std::string draft = Fill("@HEADERINFO:Subject@\n", message, work::PrintStyle::Draft);
  EXPECT_EQ(draft, "$Body}{\\page \\b evil\n");
  std::string rtf = Fill("{\\rtf1 Subject: @HEADERINFO:Subject@\\par\n}\n", message, work::PrintStyle::Rtf);
  // Finding no "secret" shows that the $Body inside the substituted value was not expanded as a
  // directive.
  EXPECT_EQ(rtf.find("secret"), std::string::npos);
  work::RtfReadResult read = work::ReadRtf(rtf);
  ASSERT_EQ(read.error, work::kRtfOk);
  ASSERT_EQ(read.document.paragraphs.size(), 1u);
  EXPECT_EQ(PlainText(read.document), "Subject: $Body}{\\page \\b evil\n");
  // The \b in the value was escaped, so no run was made bold by it.
  for (const auto& run : read.document.paragraphs[0].runs) EXPECT_FALSE(run.bold);
}

TEST(PrintTemplate, DraftWrapsAtEightyColumnsUpToTheSignature) {
  std::string longLine;
  // 30 copies of "word " plus "end" make a 153-character line, which can only fit 80 columns if it
  // is wrapped.
  for (int i = 0; i < 30; ++i) longLine += "word ";
  longLine += "end\n";
  std::string signature = "-- \n" + longLine;
  store::MailMessage message("Subject: s\n", longLine + signature);
  std::string draft = Fill("$Body\n", message, work::PrintStyle::Draft);
  std::size_t sig = draft.find("-- \n");
  ASSERT_NE(sig, std::string::npos);
  std::istringstream lines(draft.substr(0, sig));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    ++count;
  }
  EXPECT_GT(count, 1);
  // The signature line repeats the long line, and it must come out unwrapped, exactly as written.
  EXPECT_EQ(draft.substr(sig), signature) << "the signature keeps its own lines";
}

// The shipped template filled with a hostile message reads back to exactly the message's text.
TEST(PrintTemplate, ShippedTemplateRoundTripsThroughOurReader) {
  // Braces, backslashes, a literal \par and RTF-looking escapes in both header and body must all
  // survive escaping and read back as plain text.
  store::MailMessage message("Subject: {braces} \\back\\slash \\par\nFrom: a@b\n",
                             "col1\tcol2\n}}}{{{\n\\rtf1\\'41\\u66?\n");
  std::string rtf = Fill(ShippedTemplate("printer.tf"), message, work::PrintStyle::Rtf);
  work::RtfReadResult read = work::ReadRtf(rtf);
  ASSERT_EQ(read.error, work::kRtfOk) << rtf;
  EXPECT_EQ(read.document.title, "Ostrail message");
  std::string text = PlainText(read.document);
  EXPECT_NE(text.find("Subject: {braces} \\back\\slash \\par\nFrom: a@b\n"), std::string::npos) << text;
  EXPECT_NE(text.find("col1\tcol2\n}}}{{{\n\\rtf1\\'41\\u66?\n"), std::string::npos) << text;
  // The font table, paper width and left margin come from the shipped template's own RTF header,
  // not from the message.
  ASSERT_EQ(read.document.fonts.count(1), 1u);
  EXPECT_EQ(read.document.fonts.at(1).family, work::FontFamily::Modern);
  EXPECT_EQ(read.document.paperWidth, 11906);
  EXPECT_EQ(read.document.marginLeft, 1134);
  // The header is bold in the sans-serif font, the body plain in the fixed one.
  const work::RtfRun* headerRun = nullptr;
  const work::RtfRun* bodyRun = nullptr;
  for (const auto& p : read.document.paragraphs)
    for (const auto& r : p.runs) {
      // Runs are found by the start of their text. If several runs start with the same word, the
      // last one wins.
      if (r.text.find("Subject") == 0) headerRun = &r;
      if (r.text.find("col1") == 0) bodyRun = &r;
    }
  ASSERT_TRUE(headerRun && bodyRun);
  EXPECT_TRUE(headerRun->bold);
  EXPECT_EQ(headerRun->font, 0);
  EXPECT_FALSE(bodyRun->bold);
  EXPECT_EQ(bodyRun->font, 1);
  // RTF sizes are given in half points, so 20 is a 10-point body font.
  EXPECT_EQ(bodyRun->halfPoints, 20);
}

TEST(RtfReader, RefusesWhatIsNotWholeRtf) {
  struct Case {
    const char* name;
    std::string rtf;
    int error;
  } cases[] = {
      {"empty", "", work::kRtfNotRtf},
      {"plain text", "hello {\\rtf1}", work::kRtfNotRtf},
      {"truncated group", "{\\rtf1 {\\b abc}", work::kRtfUnbalanced},
      {"truncated after a backslash", "{\\rtf1 abc\\", work::kRtfUnbalanced},
      {"truncated inside a hex escape", "{\\rtf1 abc\\'4", work::kRtfUnbalanced},
      {"nesting without end", "{\\rtf1 " + std::string(100000, '{'), work::kRtfTooDeep},
      {"text after the end is ignored", "{\\rtf1 ok}}}trailing{", work::kRtfOk},
      {"huge parameter", "{\\rtf1\\fs99999999999999999999 ok}", work::kRtfOk},
  };
  // Input not starting with {\rtf is refused even if it appears later. Input ending inside a group
  // or an escape is unbalanced, and 100000 open braces are refused as too deep. Text after the
  // outer group closes is ignored, and an oversized numeric parameter does not fail the read.
  for (const Case& c : cases) EXPECT_EQ(work::ReadRtf(c.rtf).error, c.error) << c.name;
}

TEST(RtfReader, ReadsCharactersFormatsAndSkipsHiddenGroups) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string text;
  } cases[] = {
      {"hex escape in Windows-1252", "{\\rtf1 caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC\n"},
      {"unicode with its stand-in skipped", "{\\rtf1 \\u8364?x\\uc2\\u233\\'3f\\'3fy}", "\xE2\x82\xAC" "x\xC3\xA9y\n"},
      {"raw ISO-8859-1 byte", "{\\rtf1 caf\xE9}", "caf\xC3\xA9\n"},
      {"raw UTF-8 kept", "{\\rtf1 caf\xC3\xA9}", "caf\xC3\xA9\n"},
      {"hidden destinations", "{\\rtf1 a{\\*\\unknown x}{\\pict 0102}{\\colortbl;\\red0;}b}", "ab\n"},
      {"source line ends are not text", "{\\rtf1 a\r\nb\\par c}", "ab\nc\n"},
      {"line and tab words", "{\\rtf1 a\\line b\\tab c}", "a\nb\tc\n"},
      {"escaped symbols", "{\\rtf1 \\{\\}\\\\\\~}", "{}\\\xC2\xA0\n"},
      {"unknown words ignored", "{\\rtf1\\frobnicate42 x}", "x\n"},
  };
  for (const Case& c : cases) {
    work::RtfReadResult read = work::ReadRtf(c.rtf);
    ASSERT_EQ(read.error, work::kRtfOk) << c.name;
    EXPECT_EQ(PlainText(read.document), c.text) << c.name;
  }
  // \par ends the first paragraph and \page starts the third with a page break. \pard brings
  // alignment back to left, and the middle paragraph splits into "plain ", "bold" and " not".
  work::RtfReadResult read = work::ReadRtf("{\\rtf1\\pard\\qr right\\par\\pard plain {\\b bold}\\b0  not\\page next}");
  ASSERT_EQ(read.error, work::kRtfOk);
  const auto& p = read.document.paragraphs;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].align, work::RtfParagraph::Align::Right);
  EXPECT_EQ(p[1].align, work::RtfParagraph::Align::Left);
  ASSERT_EQ(p[1].runs.size(), 3u);
  EXPECT_EQ(p[1].runs[1].text, "bold");
  EXPECT_TRUE(p[1].runs[1].bold);
  EXPECT_FALSE(p[1].runs[2].bold) << "the group's end restores the format";
  EXPECT_TRUE(p[2].pageBreakBefore);
}

// Records what formatted printing hands to the printer.
class RecordingPrinter final : public work::FormattedPrinter {
 public:
  // Tests clear this flag to make HasPrinter report that no printer is there.
  bool hasPrinter = true;
  std::vector<work::RtfDocument> printed;
  bool HasPrinter() const override { return hasPrinter; }
  // Keeps a copy of each document and always reports success.
  bool Print(const work::RtfDocument& document) override {
    printed.push_back(document);
    return true;
  }
};

TEST(MessagePrinting, FormattedJobWritesMsgRtfAndPrintsItsDocument) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  testing_support::ScriptedDialogs dialogs;
  dir.Write("printer.tf", ShippedTemplate("printer.tf"));
  dir.Write("plain.tf", "$Body\n");
  dir.Write("m.rcv", "Subject: a {b}\n\nbody\n");
  RecordingPrinter printer;
  work::PrintSettings settings;
  store::MailMessage message = store::MailMessage::FromFile(dir / "m.rcv");

  // The template is checked before the printer: a missing template gives kPrintTemplateUnreadable
  // even though a printer is there.
  EXPECT_EQ(work::PrintFormatted(&printer, message, "missing.tf", settings), work::kPrintTemplateUnreadable);
  printer.hasPrinter = false;
  EXPECT_EQ(work::PrintFormatted(&printer, message, "printer.tf", settings), work::kPrintNoPrinter);
  printer.hasPrinter = true;
  EXPECT_EQ(work::PrintFormatted(&printer, message, "printer.tf", settings), work::kPrinted);
  ASSERT_EQ(printer.printed.size(), 1u);
  EXPECT_NE(PlainText(printer.printed[0]).find("Subject: a {b}\n"), std::string::npos);
  // msg.rtf keeps the escaped braces from the subject, which shows the RTF written to disk is the
  // same text that was printed.
  EXPECT_NE(dir.Read("msg.rtf").find("Subject: a \\{b\\}\\par \n"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "msg.rtf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "msg.rtf holds mail";

  // A template that is not RTF is reported once and not printed.
  EXPECT_EQ(work::PrintFormatted(&printer, message, "plain.tf", settings), work::kPrintUnreadableRtf);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Error");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Printing error: 1");
  EXPECT_EQ(printer.printed.size(), 1u);

  work::PrintQueueEntry entry;
  entry.fileName = dir / "m.rcv";
  entry.templateName = "printer.tf";
  entry.formatted = 1;
  // A formatted entry with no printer object returns false and prints nothing. The second call,
  // with the printer, adds the second document.
  EXPECT_FALSE(work::PrintQueuedJob(entry, nullptr, settings)) << "no formatter: the thread sounds the alarm";
  EXPECT_TRUE(work::PrintQueuedJob(entry, &printer, settings));
  EXPECT_EQ(printer.printed.size(), 2u);
}

TEST(MessagePrinting, DraftWithoutSpoolerGoesToThePortFile) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.Write("draft.tf", "== draft ==\n$header\n$Body\n");
  store::MailMessage message("Subject: s\n", "line\n");
  work::PrintSettings settings;
  settings.spooler = "";
  settings.draftPort = 1;
  // With no spooler named, the draft goes to a port file: draftPort 1 writes lpt2, and draftPort 0
  // writes lpt1 below.
  EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrinted);
  EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrinted);
  const std::string one = "== draft ==\nSubject: s\nline\n\f\n";
  EXPECT_EQ(dir.Read("lpt2"), one + one) << "each job is appended, ending with a form feed";
  EXPECT_EQ(work::PrintDraft(message, "none.tf", settings), work::kPrintTemplateUnreadable);
  // A spooler name that names no program still lands the draft in the port file, as the read of
  // lpt1 checks.
  settings.spooler = "no-such-spooler-program";
  settings.draftPort = 0;
  EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrinted);
  EXPECT_EQ(dir.Read("lpt1"), one);
}

// A stand-in spooler that keeps its arguments ("args", one a line) and the file it was given ("spooled").
std::string WriteFakeSpooler(TempDir& dir) {
  // The script writes each argument on its own line to args next to itself, copies the file named
  // by the last argument to spooled, and exits with FAKE_LP_EXIT, or 0 when that is unset.
  dir.Write("fake-lp", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                       "for a in \"$@\"; do last=$a; done\ncat \"$last\" > \"$(dirname \"$0\")/spooled\"\n"
                       "exit ${FAKE_LP_EXIT:-0}\n");
  ::chmod((dir / "fake-lp").c_str(), 0755);
  return dir / "fake-lp";
}

// The spooler gets the draft as a file argument, never through a shell, with the text in UTF-8.
TEST(MessagePrinting, DraftGoesToTheSpoolerAsArguments) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.Write("draft.tf", "$header\n$Body\n");
  // The subject holds shell substitutions that would create "pwned" if run through a shell. The
  // body byte \xE9 must reach the spooler as UTF-8.
  store::MailMessage message("Subject: $(touch pwned); `x`\n", "caf\xE9\n");
  work::PrintSettings settings;
  settings.spooler = WriteFakeSpooler(dir);
  EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrinted);
  EXPECT_EQ(dir.Read("spooled"), "Subject: $(touch pwned); `x`\ncaf\xC3\xA9\n\f\n");
  std::string args = dir.Read("args");
  EXPECT_EQ(args.substr(0, args.find("--\n") + 3), "-s\n-t\nOstrail draft\n-o\ndocument-format=text/plain\n--\n");
  EXPECT_FALSE(dir.Exists("pwned"));
  // The spool file's path is the argument after "--"; pop_back drops its trailing line feed.
  std::string spoolFile = args.substr(args.find("--\n") + 3);
  spoolFile.pop_back();
  struct stat st{};
  EXPECT_NE(::stat(spoolFile.c_str(), &st), 0) << "the spool copy is removed after the spooler took it";

  ::setenv("FAKE_LP_EXIT", "1", 1);
  EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrintOutputFailed);
  dir.Write("m.rcv", "Subject: s\n\nbody\n");
  work::PrintQueueEntry entry;
  entry.fileName = dir / "m.rcv";
  entry.templateName = "draft.tf";
  EXPECT_FALSE(work::PrintQueuedJob(entry, nullptr, settings)) << "a refused job sounds the alarm";
  ::unsetenv("FAKE_LP_EXIT");
  EXPECT_TRUE(work::PrintQueuedJob(entry, nullptr, settings));
}

// A picked destination is one argument after "-d"; a name the spooler could not take as one is
// refused before anything is spooled, rather than printed somewhere else.
TEST(MessagePrinting, DraftDestinationIsOneCheckedArgument) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.Write("draft.tf", "$Body\n");
  store::MailMessage message("Subject: s\n", "body\n");
  work::PrintSettings settings;
  settings.spooler = WriteFakeSpooler(dir);
  const std::string options = "-s\n-t\nOstrail draft\n-o\ndocument-format=text/plain\n";
  struct Case {
    std::string destination;
    bool taken;
  };
  // An empty name is accepted but adds no -d. UTF-8 letters, dots, dashes and underscores pass up
  // to 127 characters. 128 characters, a leading dash, whitespace, slash, backslash, quotes, "?",
  // "#" and DEL are refused.
  const Case cases[] = {
      {"", true},
      {"Drafts", true},
      {"HP_LaserJet-4.2", true},
      {"B\xC3\xBCro", true},
      {std::string(127, 'p'), true},
      {std::string(128, 'p'), false},
      {"-x", false},
      {"two words", false},
      {"tab\tname", false},
      {"line\nfeed", false},
      {"a/instance", false},
      {"back\\slash", false},
      {"it's", false},
      {"say\"hi\"", false},
      {"why?", false},
      {"no#1", false},
      {"del\x7f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    ::unlink((dir / "args").c_str());
    settings.destination = c.destination;
    // IsDestinationName is false for the empty name even though printing with it succeeds.
    EXPECT_EQ(work::IsDestinationName(c.destination), c.taken && !c.destination.empty());
    if (!c.taken) {
      EXPECT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrintOutputFailed);
      EXPECT_FALSE(dir.Exists("args")) << "nothing reached the spooler";
      continue;
    }
    ASSERT_EQ(work::PrintDraft(message, "draft.tf", settings), work::kPrinted);
    std::string args = dir.Read("args");
    const std::string expected = options + (c.destination.empty() ? "" : "-d\n" + c.destination + "\n") + "--\n";
    EXPECT_EQ(args.substr(0, args.find("--\n") + 3), expected);
  }
}

}  // namespace
