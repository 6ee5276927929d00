/*
 * Checks the one-line index record built for each message file and read back from it.
 * BuildIndexLine writes a fixed-width part (file name, line count, date and time, status) and then
 * From, Subject, a reserved empty field and To, joined by \x01. ParseIndexLine turns such a line
 * into a MailEntry. The Mark functions change its status both in the entry and in the line text.
 * Build and Twelve are helpers that make the expected columns easy to predict.
 */
#include <gtest/gtest.h>

#include "kit/Clock.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// Build asserts a 0 result. The path is taken by value because BuildIndexLine may rewrite it, as
// the new-name test shows.
std::string Build(const std::string& text, std::string path = "mail/30E73210.RCV") {
  std::string line;
  EXPECT_EQ(store::BuildIndexLine(text, line, path), 0);
  return line;
}

// Adds "body" lines until the text holds 12 line feeds, so the line-count column reads 12.
std::string Twelve(const std::string& header) {
  std::string text = header + "\n";
  while (std::count(text.begin(), text.end(), '\n') < 12) text += "body\n";
  return text;
}

TEST(BuildIndexLine, FixedPartStandsInItsColumns) {
  std::string line = Build(Twelve("Date: Mon, 1 Jan 96 9:05:33 -0500\nFrom: Ann <ann@example.org>\n"
                                  "Subject: Lunch\nTo: bob@example.org"));
  // Layout: 27 blanks; name, blank and extension with two blanks (columns 27-40); the line count
  // right-aligned to column 50 and two blanks; date and time in 53-66; 16 blanks. That totals 83
  // columns, the value the next assert pins.
  std::string fixed(27, ' ');
  fixed += "30E73210 RCV  ";
  fixed += "        12  ";
  fixed += "96/01/01 09:05";
  fixed += std::string(16, ' ');
  ASSERT_EQ(fixed.size(), store::kFixedPartLength);
  // The string literal is split after \x01 so the following 'b' is not read as part of the hex
  // escape.
  EXPECT_EQ(line, fixed + "Ann <ann@example.org>\x01Lunch\x01\x01" "bob@example.org");
  EXPECT_EQ(line[store::kStatusColumn], ' ');
}

// A two-digit year is kept and a four-digit year keeps its last two digits. The month is matched
// by name regardless of case. An unknown month reads 00, and a Date with no colon leaves all 14
// columns blank.
TEST(BuildIndexLine, DateColumns) {
  struct Case {
    const char* name;
    const char* date;
    const char* columns;  // 53-66
  } cases[] = {
      {"one-digit hour", "Mon, 1 Jan 96 9:05:33 -0500", "96/01/01 09:05"},
      {"four-digit year", "Thu, 7 Dec 1995 14:30:00 +0100", "95/12/07 14:30"},
      {"no weekday", "23 feb 2001 08:00 GMT", "01/02/23 08:00"},
      {"unknown month", "3 Foo 99 10:10:10", "99/00/03 10:10"},
      {"no colon", "sometime last week", "              "},
  };
  for (const auto& c : cases) {
    std::string line = Build(std::string("Date: ") + c.date + "\n\nbody\n");
    // Columns 53-66 hold "yy/mm/dd hh:mm", with a one-digit hour padded to two.
    EXPECT_EQ(line.substr(53, 14), c.columns) << c.name;
  }
  // Without a Date: field at all the columns stay blank too.
  EXPECT_EQ(Build("From: x\n\nbody\n").substr(53, 14), std::string(14, ' '));
}

// From is cut to 80 bytes and Subject to 120, silently. To is cut to 80 and then gets "..."
// appended.
TEST(BuildIndexLine, VariablePartIsCutAndCleaned) {
  std::string from(100, 'f'), subject(150, 's'), to(100, 't'), to80(80, 'u');
  auto fields = [](const std::string& line) { return line.substr(store::kFixedPartLength); };
  EXPECT_EQ(fields(Build("From: " + from + "\nSubject: " + subject + "\nTo: " + to + "\n\n")),
            std::string(80, 'f') + "\x01" + std::string(120, 's') + "\x01\x01" + std::string(80, 't') + "...");
  // A To of exactly 80 bytes is not cut and gets no "...". The three leading separators stand for
  // the empty From, the empty Subject and the reserved field.
  EXPECT_EQ(fields(Build("To: " + to80 + "\n\n")), "\x01\x01\x01" + to80);
  // Missing fields leave their separators; leading blanks and control characters go.
  EXPECT_EQ(fields(Build("Subject: \t\x02 Hi\n\nbody")), "\x01Hi\x01\x01");
  // A backquote would escape the list control; bytes that split fields or lines would break the file.
  EXPECT_EQ(fields(Build("Subject: `quoted` a\x01" "b\n\n")), "\x01'quoted' a b\x01\x01");
  // The header ends at the first empty line, also with CR LF line ends.
  std::string line = Build("From: ann\r\nSubject: hi\r\n\r\nTo: not a header\r\n");
  EXPECT_EQ(fields(line), "ann\x01hi\x01\x01");
  // Columns 41-50 count the message's 4 lines, right-aligned, CR LF line ends included.
  EXPECT_EQ(line.substr(41, 10), "         4");
}

TEST(BuildIndexLine, EncodedWordsAreDecodedAndCutOnACharacter) {
  auto fields = [](const std::string& line) { return line.substr(store::kFixedPartLength); };
  EXPECT_EQ(fields(Build("From: =?ISO-8859-1?Q?J=F6rg?= <j@x.org>\nSubject: =?UTF-8?B?4oKsIDEwMA==?=\n"
                         "To: =?UTF-8?Q?Ren=C3=A9?= <r@x.org>\n\n")),
            "Jörg <j@x.org>\x01€ 100\x01\x01René <r@x.org>");
  // 60 euro signs are 180 bytes: the cut at 120 falls between two of them, never inside one, and
  // the encoded words (far longer than the cut) are all read before decoding.
  std::string encoded;
  // Six encoded words that decode to the 60 three-byte characters the comment above describes,
  // each word far longer than any field limit.
  for (int i = 0; i < 6; ++i) encoded += "=?UTF-8?B?4oKs4oKs4oKs4oKs4oKs4oKs4oKs4oKs4oKs4oKs?= ";
  std::string subject = fields(Build("Subject: " + encoded + "\n\n"));
  // The Subject sits between the first and second separators. 120 bytes hold exactly 40 three-byte
  // characters.
  subject = subject.substr(1, subject.find('\x01', 1) - 1);
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "€";
  EXPECT_EQ(subject, expected);
  std::string to = fields(Build("To: " + encoded + "\n\n"));
  // To starts after three separators. Its 80-byte limit would split the 27th character, so the cut
  // falls at 78 bytes (26 characters) before the "...".
  to = to.substr(3);
  EXPECT_EQ(to, expected.substr(0, 78) + "...");
  // A field too long to read whole loses the word it was cut in, not its readable start.
  std::string endless = "Subject: =?UTF-8?Q?caf=C3=A9?= ";
  while (endless.size() < 5000) endless += "=?UTF-8?Q?abcdefghij?= ";
  std::string cut = fields(Build(endless + "\n\n"));
  EXPECT_EQ(cut.substr(0, 6), "\x01" "café");
  // No raw "=?" fragment remains, so the word that was cut is dropped rather than shown undecoded.
  EXPECT_EQ(cut.find("=?"), std::string::npos);
  // A value without encoded words keeps its bytes.
  EXPECT_EQ(fields(Build("Subject: K\xE4se\n\n")), "\x01K\xE4se\x01\x01");
}

TEST(BuildIndexLine, FileNameColumns) {
  // The directory part is ignored. The name is padded to 8 columns, then a blank, then the
  // extension; a name with no dot leaves the extension blank.
  EXPECT_EQ(Build("\n", "x/ab.out").substr(27, 12), "ab       out");
  EXPECT_EQ(Build("\n", "noextension").substr(27, 12), "noextens    ");
  // A name longer than 8+3 is written on from column 27, with column 35 blanked.
  EXPECT_EQ(Build("\n", "LONGERNAME12.RCV").substr(27, 16), "LONGERNA E12.RCV");
}

TEST(BuildIndexLine, AssignsANewReceivedNameInACreatedDirectory) {
  TempDir dir;
  kit::VirtualClock clock(0x30E73210);
  std::string path = dir / "mail/new";
  std::string line;
  // With AssignNewName::Yes the last path component is replaced by the clock value as 8 hex digits
  // plus ".RCV". Its directory is created when missing.
  ASSERT_EQ(store::BuildIndexLine("Subject: x\n\n", line, path, store::AssignNewName::Yes, clock), 0);
  EXPECT_EQ(path, dir / "mail/30E73210.RCV");
  EXPECT_EQ(line.substr(27, 12), "30E73210 RCV");
  EXPECT_TRUE(dir.Exists("mail"));
}

TEST(ParseIndexLine, ReadsBackWhatWasBuilt) {
  std::string line = Build(Twelve("Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: ann\nSubject: Re: Lunch\nTo: bob"));
  // The second argument becomes the entry's sequence number unchanged.
  auto entry = store::ParseIndexLine(line, 7);
  EXPECT_EQ(entry->lineText(), line);
  EXPECT_EQ(entry->fileName(), "30E73210.RCV");
  EXPECT_TRUE(entry->isReceived());
  EXPECT_EQ(entry->lineCount(), 12);
  // The date and time columns are read back as separate strings, without the blank between them.
  EXPECT_EQ(entry->date(), "95/12/07");
  EXPECT_EQ(entry->time(), "14:30");
  EXPECT_EQ(entry->from(), "ann");
  EXPECT_EQ(entry->subject(), "Re: Lunch");
  EXPECT_EQ(entry->to(), "bob");
  EXPECT_EQ(entry->status(), ' ');
  EXPECT_EQ(entry->sequence(), 7);
}

TEST(ParseIndexLine, MissingSeparatorsAndColumnsReadAsEmpty) {
  // An .OUT name makes the entry not a received one.
  std::string fixed = Build("\n", "30E73210.OUT").substr(0, store::kFixedPartLength);
  struct Case {
    std::string rest;
    const char* from;
    const char* subject;
    const char* to;
  } cases[] = {
      {"only from", "only from", "", ""},
      {"from\x01subject", "from", "subject", ""},
      {"from\x01subject\x01reserved", "from", "subject", ""},
      {"a\x01" "b\x01" "c\x01" "d\x01" "extra", "a", "b", "d"},
  };
  for (const auto& c : cases) {
    auto entry = store::ParseIndexLine(fixed + c.rest, 1);
    EXPECT_EQ(entry->from(), c.from) << c.rest;
    EXPECT_EQ(entry->subject(), c.subject) << c.rest;
    EXPECT_EQ(entry->to(), c.to) << c.rest;
    EXPECT_FALSE(entry->isReceived());
  }
  // A line cut short anywhere is read without reaching past it.
  for (std::size_t length : {0u, 30u, 60u, 77u, 83u}) {
    auto entry = store::ParseIndexLine(fixed.substr(0, length), 1);
    EXPECT_TRUE(entry->from().empty());
    EXPECT_EQ(entry->status(), ' ');
    // MarkRead still sets 'Y' on every one of these short lines, the empty one included.
    store::MarkRead(*entry);
    EXPECT_EQ(entry->status(), 'Y');
  }
}

// MarkRead only turns a blank into 'Y' and leaves 'R' and 'S' alone. MarkReplied always sets 'R',
// even over 'S'. MarkSent always sets 'S'.
TEST(MailEntryStatus, MarksFollowTheirRules) {
  struct Case {
    char before;
    bool (*mark)(store::MailEntry&);
    char after;
  } cases[] = {
      {' ', store::MarkRead, 'Y'},    {'R', store::MarkRead, 'R'},    {'S', store::MarkRead, 'S'},
      {' ', store::MarkReplied, 'R'}, {'Y', store::MarkReplied, 'R'}, {'S', store::MarkReplied, 'R'},
      {' ', store::MarkSent, 'S'},    {'R', store::MarkSent, 'S'},    {'S', store::MarkSent, 'S'},
  };
  // One built line serves all cases; each case makes a fresh entry from it and sets the before
  // status itself.
  std::string line = Build("Subject: s\n\n");
  for (const auto& c : cases) {
    store::MailEntry entry(line, 1);
    entry.SetStatus(c.before);
    c.mark(entry);
    EXPECT_EQ(entry.status(), c.after) << c.before << " -> " << c.after;
    // The mark is also written into the line text at kStatusColumn, and the Subject still parses
    // after it.
    EXPECT_EQ(entry.lineText()[store::kStatusColumn], c.after);
    EXPECT_EQ(entry.subject(), "s");
  }
}

}  // namespace
