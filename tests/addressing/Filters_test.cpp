/*
 * Tests Filter and FilterManager. A Filter reads and writes one backslash-separated filter line:
 * text and number fields followed by thirteen flag letters. Evaluate checks a parsed message, and
 * Matched then reports whether it matched. FilterManager loads filter files and saves them with a
 * "-bak" copy. Its ApplyFilters runs the enabled filters for the mail's direction on a newly
 * fetched message, copying it into folder directories, updating the folder and inbox index files,
 * sending status text, and posting folder-update messages to a window. A registry lets a free
 * ApplyFilters find the manager.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "addressing/Filter.h"
#include "addressing/FilterManager.h"
#include "addressing/FolderUpdate.h"
#include "kit/ObjectRegistry.h"
#include "store/FolderList.h"
#include "store/IndexLine.h"
#include "store/MailMessage.h"
#include "support/RecordingWindow.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

namespace {

using addressing::ClearFirst;
using addressing::Disposition;
using addressing::Filter;
using addressing::FilterManager;
using addressing::FilterType;
using addressing::MailDirection;
using addressing::MatchSense;
using addressing::Notify;
using addressing::ProcessWhen;
using testing_support::RecordingWindow;
using testing_support::TempDir;

// Every field set away from its default.
const std::string kFullLine =
    "-Mailing lists\\lists\\5\\LIST\\check.cmd\\F002\\Thanks\\bob@x.example\\other\\act.cmd\\-12\\300\\"
    "OFNNYYYYYVYYA";

// Tracing kFullLine: "-" disables the filter. Then come description, alias, search flags, search
// text, Rexx search script, folder id, auto-reply text, forward-to, linked filter alias, Rexx
// program, size limit and line limit. In the letters, "O" is Outbound, "F" is FreeForm and the
// first "N" is DoesNotMatch. The next "N" and five "Y" set smartSearch through forward, "V" is
// Notify::Third, two "Y" set both links, and "A" is NotInInbox.
TEST(FilterLine, ReadsEveryFieldAndWritesTheSameLine) {
  Filter f(kFullLine);
  EXPECT_FALSE(f.enabled);
  EXPECT_EQ(f.description, "Mailing lists");
  EXPECT_EQ(f.alias, "lists");
  EXPECT_EQ(f.searchFlags, 5u);
  EXPECT_EQ(f.SearchText(), "LIST");
  EXPECT_EQ(f.rexxSearchScript, "check.cmd");
  EXPECT_EQ(f.folderId, "F002");
  EXPECT_EQ(f.autoReplyText, "Thanks");
  EXPECT_EQ(f.forwardTo, "bob@x.example");
  EXPECT_EQ(f.linkedFilterAlias, "other");
  EXPECT_EQ(f.rexxProgram, "act.cmd");
  EXPECT_EQ(f.sizeLimit, -12);
  EXPECT_EQ(f.lineLimit, 300);
  EXPECT_EQ(f.processWhen, ProcessWhen::Outbound);
  EXPECT_EQ(f.filterType, FilterType::FreeForm);
  EXPECT_EQ(f.matchSense, MatchSense::DoesNotMatch);
  EXPECT_FALSE(f.smartSearch);
  EXPECT_TRUE(f.translate && f.reservedFlag && f.copyToFolder && f.autoReply && f.forward);
  EXPECT_EQ(f.notify, Notify::Third);
  EXPECT_TRUE(f.linkToFilter && f.linkToRexx);
  EXPECT_EQ(f.disposition, Disposition::NotInInbox);
  EXPECT_EQ(f.FilterLine(), kFullLine);
}

TEST(FilterLine, DefaultsAndTheExactFormat) {
  Filter f;
  // Defaults: enabled, search flags 24, empty texts, both limits 0, and the letters
  // "ISMYNNNNNNNNN".
  EXPECT_EQ(f.FilterLine(), "+\\\\24\\\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN");
  // An empty line gives the defaults.
  EXPECT_EQ(Filter("").FilterLine(), f.FilterLine());
}

// A field is taken only when a backslash follows it, so "+Work" gives no description, and a line
// ending right after the line limit loses that limit (7 becomes 0). Letters are upper-cased, and
// unknown ones give "DSMNNNNNNNNNN". Numbers use their leading digits, and 99999999999 is clamped
// to 2147483647. Description, alias and folder id are cut to 61, 21 and 9 characters. Search text
// is upper-cased, except a term after "^".
TEST(FilterLine, CutShortAndUnusualLines) {
  struct Case {
    const char* name;
    std::string line;
    std::string written;
  } cases[] = {
      {"no backslash after the description: nothing taken", "+Work", "+\\\\24\\\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN"},
      {"fields up to the first missing backslash", "+Work\\w\\2\\boss\\scr",
       "+Work\\w\\2\\BOSS\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN"},
      {"ends right after the line limit: code defaults", "+W\\w\\24\\x\\\\\\\\\\\\\\0\\7",
       "+W\\w\\24\\X\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN"},
      {"backslash after the line limit, no letters: all unknown", "+W\\w\\24\\x\\\\\\\\\\\\\\0\\7\\",
       "+W\\w\\24\\X\\\\\\\\\\\\\\0\\7\\DSMNNNNNNNNNN"},
      {"letters upper-cased", "+W\\w\\24\\x\\\\\\\\\\\\\\0\\0\\orayyyyyyyyyy",
       "+W\\w\\24\\X\\\\\\\\\\\\\\0\\0\\ORAYYYYYYYYYY"},
      {"unknown letters", "+W\\w\\24\\x\\\\\\\\\\\\\\0\\0\\QQQQQQQQQQQQQ",
       "+W\\w\\24\\X\\\\\\\\\\\\\\0\\0\\DSMNNNNNNNNNN"},
      {"numbers read as their leading digits", "+W\\w\\12ab\\x\\\\\\\\\\\\\\99999999999\\3x\\ISMYNNNNNNNNN",
       "+W\\w\\12\\X\\\\\\\\\\\\\\2147483647\\3\\ISMYNNNNNNNNN"},
      {"text fields cut to their size", "+" + std::string(70, 'd') + "\\" + std::string(30, 'a') + "\\24\\\\\\" +
           std::string(12, 'F') + "\\\\\\\\\\0\\0\\ISMYNNNNNNNNN",
       "+" + std::string(61, 'd') + "\\" + std::string(21, 'a') + "\\24\\\\\\" + std::string(9, 'F') +
           "\\\\\\\\\\0\\0\\ISMYNNNNNNNNN"},
      {"the search text is normalised, case-sensitive terms kept", "+W\\w\\24\\{s}invoice | ^Urgent\\",
       "+W\\w\\24\\{S}INVOICE | ^Urgent\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN"},
  };
  for (const Case& c : cases) {
    Filter f(c.line);
    EXPECT_EQ(f.FilterLine(), c.written) << c.name;
    // Reading the written line back gives the same line, so each output is stable.
    EXPECT_EQ(Filter(f.FilterLine()).FilterLine(), c.written) << c.name;
  }
}

// Values the line format cannot hold are changed when stored. A backslash becomes "/", and CR and
// LF each become a space, so "\r\n" gives two spaces. The search text is also upper-cased, and the
// folder id ends at an embedded NUL.
TEST(FilterLine, TextsTheLineCannotHoldAreMadeStorable) {
  Filter f;
  f.description = "A\\B\r\nC";
  f.SetSearchText("one\ntwo\\three");
  f.folderId = std::string_view("F001\0junk", 9);
  EXPECT_EQ(f.description, "A/B  C");
  EXPECT_EQ(f.SearchText(), "ONE TWO/THREE");
  EXPECT_EQ(f.folderId, "F001");
  Filter reread(f.FilterLine());
  EXPECT_EQ(reread.FilterLine(), f.FilterLine());
  EXPECT_EQ(reread.folderId, "F001");
}

// The X-Note header carries a word found only in the header, which lets the tests tell header
// areas from body areas.
store::MailMessage Message(const char* from, const char* to, const char* subject, const char* body) {
  return store::MailMessage::FromText(std::string("From: ") + from + "\nTo: " + to + "\nSubject: " + subject +
                                      "\nX-Note: headeronly\n\n" + body + "\n");
}

// Area bits map to letters: 1 is F, 2 is T, 4 is S, 8 is H and 16 is M, written in the order M, F,
// T, S. When 8 is set, bit 1 adds no letter, so 9 gives "{H}" and 24 gives "{MH}". Flags 0 give
// "{}".
TEST(FilterEvaluate, SimplePrefixFromTheAreaFlags) {
  struct Case {
    std::uint32_t flags;
    const char* expression;
  } cases[] = {
      {2, "{T}X"},   {8 | 1, "{H}X"}, {16 | 4, "{MS}X"}, {24, "{MH}X"},
      {1 | 2 | 4, "{FTS}X"}, {16 | 1 | 2 | 4, "{MFTS}X"}, {0, "{}X"},
  };
  for (const auto& c : cases) {
    Filter f;
    f.SetSearchText("x");
    f.searchFlags = c.flags;
    EXPECT_EQ(f.SimpleExpression(), c.expression) << c.flags;
  }
  Filter longText;
  longText.searchFlags = 16 | 1 | 2 | 4;
  longText.SetSearchText(std::string(200, 'a'));
  // The 200-character text is cut to 121 characters, so with the six-character "{MFTS}" prefix the
  // expression has 127 characters, upper-cased.
  EXPECT_EQ(longText.SimpleExpression(), "{MFTS}" + std::string(121, 'A'));
}

// Evaluate gives 0 for a match with NotInInbox, 1 for a match with ShowInInbox, and 2 for a match
// with DeleteNow; without a match it gives 1. A Rexx filter with Matches never matches here, while
// Rexx and Special filters with DoesNotMatch always apply.
TEST(FilterEvaluate, SensesTypesAndDispositions) {
  auto message = Message("Boss <boss@x.example>", "me@x.example", "Quarterly report", "numbers inside");
  struct Case {
    const char* name;
    FilterType type;
    std::uint32_t flags;
    const char* text;
    MatchSense sense;
    Disposition disposition;
    int expected;
    bool matched;
  } cases[] = {
      {"simple From matches", FilterType::Simple, 1, "boss", MatchSense::Matches, Disposition::NotInInbox, 0, true},
      {"simple To does not hold it", FilterType::Simple, 2, "boss", MatchSense::Matches, Disposition::NotInInbox, 1,
       false},
      {"simple header only", FilterType::Simple, 8, "headeronly", MatchSense::Matches, Disposition::DeleteNow, 2, true},
      {"body area misses the header", FilterType::Simple, 16, "headeronly", MatchSense::Matches,
       Disposition::DeleteNow, 1, false},
      {"does not match", FilterType::Simple, 24, "zebra", MatchSense::DoesNotMatch, Disposition::NotInInbox, 0, true},
      {"free-form", FilterType::FreeForm, 0, "{S}report & {B}numbers", MatchSense::Matches, Disposition::ShowInInbox, 1,
       true},
      {"always", FilterType::Rexx, 0, "", MatchSense::Always, Disposition::DeleteNow, 2, true},
      {"Rexx never matches", FilterType::Rexx, 0, "", MatchSense::Matches, Disposition::NotInInbox, 1, false},
      {"Rexx, does not match: always applies", FilterType::Rexx, 0, "", MatchSense::DoesNotMatch,
       Disposition::NotInInbox, 0, true},
      {"special, does not match: always applies", FilterType::Special, 256, "", MatchSense::DoesNotMatch,
       Disposition::DeleteNow, 2, true},
  };
  for (const Case& c : cases) {
    Filter f;
    f.filterType = c.type;
    f.searchFlags = c.flags;
    f.SetSearchText(c.text);
    f.matchSense = c.sense;
    f.disposition = c.disposition;
    EXPECT_EQ(f.Evaluate(message), c.expected) << c.name;
    EXPECT_EQ(f.Matched(), c.matched) << c.name;
  }
}

// The body search runs on the part after its base64 transfer encoding is undone. The subject
// search runs on the encoded-word header after it is decoded to UTF-8.
TEST(FilterEvaluate, LooksAtTheDecodedTextOfABase64Part) {
  const store::MailMessage message = store::MailMessage::FromText(
      "From: x@example.org\nSubject: =?UTF-8?Q?Rechnung_f=C3=BCr_Sie?=\nContent-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: base64\n\nWW91ciBpbnZvaWNlIGlzIGF0dGFjaGVkLgo=\n");
  Filter body;
  body.filterType = FilterType::Simple;
  body.searchFlags = 16;
  body.SetSearchText("invoice");
  body.disposition = Disposition::NotInInbox;
  EXPECT_EQ(body.Evaluate(message), 0);
  Filter subject;
  subject.filterType = FilterType::FreeForm;
  subject.SetSearchText("{S}\"Rechnung für\"");
  // The comma operator runs Evaluate for its effect and then reads Matched.
  EXPECT_TRUE((subject.Evaluate(message), subject.Matched()));
}

// The lower-case "müller" finds the upper-case letters in the decoded subject, "ü" included.
TEST(FilterEvaluate, LettersBeyondAsciiMatchInEitherCase) {
  auto repeated = [](std::string_view letter, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += letter;
    return text;
  };
  const store::MailMessage message = store::MailMessage::FromText(
      "From: x@example.org\nSubject: =?UTF-8?Q?Bestellung_M=C3=9CLLER?=\nContent-Type: text/plain; charset=utf-8\n\n" +
      repeated("\u00DC", 70) + "\n");
  Filter subject;
  subject.filterType = FilterType::Simple;
  subject.searchFlags = addressing::kSearchSubject;
  subject.SetSearchText("müller");
  EXPECT_TRUE((subject.Evaluate(message), subject.Matched()));
  // A simple filter's text is cut to fit its expression; the cut falls inside a letter here.
  Filter body;
  body.filterType = FilterType::Simple;
  body.searchFlags = addressing::kSearchBody;
  body.SetSearchText(repeated("\u00FC", 70));
  // Each "ü" takes two bytes in UTF-8, so the 70 letters need 140 bytes. The expression is shorter
  // than that, and its cut splits a letter, yet the 70 "Ü" in the body still match.
  ASSERT_LT(body.SimpleExpression().size(), 140u);
  EXPECT_TRUE((body.Evaluate(message), body.Matched()));
}

// The search text is stored upper-case, so "invoice" matches "INVOICE" both before and after a
// save and load.
TEST(FilterEvaluate, LowerCaseTextMatchesBeforeAndAfterARestart) {
  TempDir dir;
  auto message = Message("ann@x.example", "me@x.example", "INVOICE 12", "");
  FilterManager manager;
  auto filter = std::make_unique<Filter>();
  filter->searchFlags = addressing::kSearchSubject;
  filter->SetSearchText("invoice");
  filter->disposition = Disposition::NotInInbox;
  EXPECT_EQ(filter->Evaluate(message), 0);
  manager.Append(std::move(filter));
  ASSERT_EQ(manager.Save(dir / "ostr.flt"), 0);

  FilterManager restarted;
  ASSERT_EQ(restarted.Load(dir / "ostr.flt", ClearFirst::Yes), 0);
  ASSERT_EQ(restarted.Count(), 1u);
  EXPECT_EQ(restarted.begin()->Evaluate(message), 0);
}

// The saved bytes equal the loaded file, CRLF line ends and letter fields included, and the backup
// has the same bytes.
TEST(FilterManager, LoadSaveRoundTripsTheBytesAndKeepsABackup) {
  TempDir dir;
  const std::string file =
      "+Boss\\boss\\1\\BOSS\\\\F001\\\\\\\\\\0\\0\\ISMYNNYNNNNNA\r\n" + kFullLine +
      "\r\n"
      "+Spam\\spam\\24\\{S}\"[SPAM]\" | VIAGRA\\\\\\\\\\\\\\0\\0\\IFMYNNNNNNNNY\r\n"
      "-Old\\old\\24\\\\\\\\\\\\\\\\0\\0\\DSANNNNNNNNNN\r\n";
  dir.Write("ostr.flt", file);
  FilterManager manager;
  ASSERT_EQ(manager.Load(dir / "ostr.flt", ClearFirst::Yes), 0);
  ASSERT_EQ(manager.Count(), 4u);
  ASSERT_EQ(manager.Save(dir / "ostr.flt"), 0);
  EXPECT_EQ(dir.Read("ostr.flt"), file);
  EXPECT_EQ(dir.Read("ostr.flt-bak"), file);

  // Lines that are no filters are dropped; the last line may lack its line end; LF alone is read too.
  dir.Write("other.flt", "; comment\n\n+A\\a\\24\\\\\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN   \n-B\\b\\24\\");
  // Trailing spaces after the letters do not stop the line from being read, and "-B\b\24\" keeps
  // the fields up to its last backslash.
  ASSERT_EQ(manager.Load(dir / "other.flt", ClearFirst::Yes), 0);
  std::vector<std::string> aliases;
  for (const Filter& f : manager) aliases.push_back(f.alias.str());
  EXPECT_EQ(aliases, (std::vector<std::string>{"a", "b"}));

  // A missing file gives -1 and leaves no filters, as with ClearFirst::Yes.
  EXPECT_EQ(manager.Load(dir / "missing.flt", ClearFirst::Yes), -1);
  EXPECT_EQ(manager.Count(), 0u);
  // A target directory that does not exist makes Save fail with -1.
  EXPECT_EQ(manager.Save(dir / "no/such/dir/ostr.flt"), -1);
}

// The 100000-character search text cannot fit on a 64 KB disk, so Save gives -1 and the old file
// keeps its bytes. The test is skipped where such a disk cannot be mounted.
TEST(FilterManager, AFullDiskLeavesTheOldFile) {
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  testing_support::WorkingDirectory here(disk.Path());
  const std::string old = "+Old\\old\\24\\\\\\\\\\\\\\\\0\\0\\ISMYNNNNNNNNN\r\n";
  {
    std::ofstream out("ostr.flt", std::ios::binary);
    out << old;
  }
  FilterManager manager;
  auto big = std::make_unique<Filter>();
  big->SetSearchText(std::string(100000, 'n'));
  manager.Append(std::move(big));
  EXPECT_EQ(manager.Save("ostr.flt"), -1);

  std::ifstream in("ostr.flt", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, old);
}

// An inbox with two folders, "Work" (F001) and "Lists" (F002), and a message just fetched into it.
class ApplyFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each folders.ndx line separates its fields with \x01. The "Lists" line (F002) ends in 3,
    // which the update test later raises to 4.
    m_dir.WriteAll({
        {"mail/ostr.ndx", ""},
        {"mail/folders.ndx", "Work\x01Work\x01" "F001\x01Y\x01" "0\r\nLists\x01Lists\x01" "F002\x01Y\x01" "3\r\n"},
        {"mail/F001/folder.ndx", ""},
        {"mail/F002/folder.ndx", ""},
    });
    m_text = "From: Boss <boss@x.example>\nTo: me@x.example\nSubject: Lists and work\n\nBody\n";
    m_path = m_dir / "mail/30E70001.RCV";
    // Builds the inbox index line for the message text and its file path. The inbox checks compare
    // against this line.
    store::BuildIndexLine(m_text, m_line, m_path);
    m_dir.Write("mail/30E70001.RCV", m_text);
    m_manager = std::make_unique<FilterManager>(m_dir / "mail/ostr.ndx");
  }

  // Each added filter always applies and copies into the folder whose id it also uses as its
  // alias, so only the disposition and direction decide the outcome.
  void AddFilter(const char* folder, Disposition disposition, ProcessWhen when = ProcessWhen::Inbound) {
    auto f = std::make_unique<Filter>();
    f->alias = folder;
    f->matchSense = MatchSense::Always;
    f->copyToFolder = true;
    f->folderId = folder;
    f->disposition = disposition;
    f->processWhen = when;
    m_manager->Append(std::move(f));
  }

  int Run() {
    // The folder view records posted messages, and the status callback collects each status text;
    // a run ends its status with "".
    addressing::FilterOutlets outlets{m_folderView.Ref(), [this](const std::string& s) { m_status.push_back(s); }};
    // Run gives 1 when the message stays in the inbox, 0 when it leaves, and -1 when the inbox
    // index cannot be written.
    return m_manager->ApplyFilters(m_text, m_line, MailDirection::Incoming, outlets);
  }

  // The inbox index must hold exactly this message's line plus CRLF, and the message file must
  // still exist.
  bool InInbox() const { return m_dir.Read("mail/ostr.ndx") == m_line + "\r\n" && m_dir.Exists("mail/30E70001.RCV"); }
  bool InFolder(const char* folder) const {
    return m_dir.Exists(std::string("mail/") + folder + "/30E70001.RCV") &&
           m_dir.Read(std::string("mail/") + folder + "/folder.ndx") == m_line + "\r\n";
  }

  // The folders named by the UM_FOLDERUPDATED messages, with the count each adds.
  std::vector<std::pair<std::string, long>> Updates() {
    std::vector<std::pair<std::string, long>> updates;
    for (const auto& m : m_folderView.Take()) {
      EXPECT_EQ(m.id, 8742);
      // Recorded messages without a FolderUpdate payload are skipped.
      if (auto* u = m.PayloadAs<addressing::FolderUpdate>()) updates.emplace_back(u->directory, u->added);
    }
    return updates;
  }

  TempDir m_dir;
  std::string m_text, m_line, m_path;
  std::unique_ptr<FilterManager> m_manager;
  RecordingWindow m_folderView;
  std::vector<std::string> m_status;
};

TEST_F(ApplyFilters, WithoutFiltersTheMessageStaysInTheInbox) {
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(InInbox());
  EXPECT_TRUE(Updates().empty());
  // Even without filters, the status is set once, to "".
  EXPECT_EQ(m_status, std::vector<std::string>{""});
}

// The DeleteNow filter ends the run, so the F002 filter never copies. The status names the folder
// by its name from folders.ndx, "Work", not by its id.
TEST_F(ApplyFilters, DeleteNowStopsLaterFiltersAndTheMessageLeavesTheInbox) {
  AddFilter("F001", Disposition::DeleteNow);
  AddFilter("F002", Disposition::ShowInInbox);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(InFolder("F001"));
  EXPECT_FALSE(m_dir.Exists("mail/F002/30E70001.RCV"));
  EXPECT_FALSE(m_dir.Exists("mail/30E70001.RCV"));
  EXPECT_EQ(m_dir.Read("mail/ostr.ndx"), "");
  EXPECT_EQ(Updates(), (std::vector<std::pair<std::string, long>>{{"F001", 1}}));
  EXPECT_EQ(m_status, (std::vector<std::string>{"Copying to Work ...", ""}));
}

TEST_F(ApplyFilters, TwoFiltersKeepingItOutCopyIntoBoth) {
  AddFilter("F001", Disposition::NotInInbox);
  AddFilter("f002", Disposition::NotInInbox);  // folder ids match directories in any letter case
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(InFolder("F001"));
  EXPECT_TRUE(InFolder("F002"));
  EXPECT_FALSE(m_dir.Exists("mail/30E70001.RCV"));
  EXPECT_EQ(Updates(), (std::vector<std::pair<std::string, long>>{{"F001", 1}, {"F002", 1}}));
}

// ShowInInbox copies the message and also leaves it in the inbox, so Run gives 1.
TEST_F(ApplyFilters, ShowInInboxWithACopyIsInBoth) {
  AddFilter("F002", Disposition::ShowInInbox);
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(InInbox());
  EXPECT_TRUE(InFolder("F002"));

  // The folder list view raises the count on its own thread when the message arrives.
  auto folders = store::LoadFolderList(m_dir / "mail/folders.ndx");
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  // The update adds 1 to the 3 stored for "Lists". Both newCount and the count field at the end of
  // the line text become 4.
  store::FolderEntry* entry = addressing::ApplyFolderUpdate(*folders, {updates[0].first, updates[0].second});
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->newCount, 4);
  EXPECT_EQ(entry->lineText, "Lists\x01Lists\x01" "F002\x01Y\x01" "4");
}

// The copy to F009 fails, so the message is written back to the inbox and Run gives 1. The F001
// copy stays. The trace shows 1 after a good copy and 0 after the failed one.
TEST_F(ApplyFilters, AFailedCopyPutsTheMessageBackIntoTheInbox) {
  testing_support::TraceCapture trace;
  AddFilter("F001", Disposition::NotInInbox);
  AddFilter("F009", Disposition::NotInInbox);  // no such folder, no such directory
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(InInbox());
  EXPECT_TRUE(InFolder("F001"));
  // A folder id that names no folder still gets its message, naming no folder.
  EXPECT_EQ(Updates(), (std::vector<std::pair<std::string, long>>{{"F001", 1}, {"", 0}}));
  const std::string inbox = m_dir / "mail/ostr.ndx";
  EXPECT_NE(trace.Text().find("Copy to folder [F001]: " + inbox + "->F001 (1)\n"), std::string::npos);
  EXPECT_NE(trace.Text().find("Copy to folder [F009]: " + inbox + "->F009 (0)\n"), std::string::npos);
  EXPECT_NE(trace.Text().find("Filters failed ... writing to inbox\n"), std::string::npos);
}

TEST_F(ApplyFilters, AFolderIndexThatCannotBeWrittenAlsoPutsItBack) {
  std::filesystem::remove(m_dir / "mail/F002/folder.ndx");
  // Replacing the folder index with a directory makes its write fail. The message file copied into
  // F002 is then gone, and the update reports 0.
  std::filesystem::create_directory(m_dir / "mail/F002/folder.ndx");
  AddFilter("F002", Disposition::DeleteNow);
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(InInbox());
  EXPECT_FALSE(m_dir.Exists("mail/F002/30E70001.RCV"));
  EXPECT_EQ(Updates(), (std::vector<std::pair<std::string, long>>{{"F002", 0}}));
}

TEST_F(ApplyFilters, AnInboxIndexThatCannotBeWrittenLeavesTheFile) {
  std::filesystem::remove(m_dir / "mail/ostr.ndx");
  // With the inbox index a directory, the index line cannot be written, so Run gives -1 while the
  // message file stays.
  std::filesystem::create_directory(m_dir / "mail/ostr.ndx");
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(m_dir.Exists("mail/30E70001.RCV"));

  // Nor is the message lost when a failed copy must put it back and the inbox index refuses it.
  AddFilter("F009", Disposition::NotInInbox);
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(m_dir.Exists("mail/30E70001.RCV"));
}

// The outbound and on-demand filters are skipped for incoming mail, and the one inbound filter is
// disabled, so nothing is copied.
TEST_F(ApplyFilters, OnlyEnabledFiltersOfTheDirectionRun) {
  AddFilter("F001", Disposition::DeleteNow, ProcessWhen::Outbound);
  AddFilter("F002", Disposition::DeleteNow, ProcessWhen::OnDemand);
  AddFilter("F002", Disposition::DeleteNow);
  for (Filter& f : *m_manager)
    if (f.processWhen == ProcessWhen::Inbound) f.enabled = false;
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(InInbox());
  EXPECT_FALSE(m_dir.Exists("mail/F001/30E70001.RCV"));
  EXPECT_FALSE(m_dir.Exists("mail/F002/30E70001.RCV"));

  // An "O" line read back is outbound and is not run on incoming mail either.
  FilterManager fromFile(m_dir / "mail/ostr.ndx");
  m_dir.Write("ostr.flt", "+Out\\out\\24\\\\\\\\\\\\\\\\0\\0\\OSAYNNYNNNNNY\r\n");
  ASSERT_EQ(fromFile.Load(m_dir / "ostr.flt", ClearFirst::Yes), 0);
  EXPECT_EQ(fromFile.begin()->processWhen, ProcessWhen::Outbound);
}

TEST_F(ApplyFilters, TheRegisteredManagerRunsAndAMissingOneKeepsEverything) {
  // With no manager registered, the free ApplyFilters keeps the message in the inbox and gives 1.
  EXPECT_EQ(addressing::ApplyFilters(m_text, m_line, m_dir / "mail/ostr.ndx", {}), 1);
  EXPECT_TRUE(InInbox());

  // The first call appended the index line, so removing the index starts the second call from an
  // empty inbox.
  std::filesystem::remove(m_dir / "mail/ostr.ndx");
  AddFilter("F001", Disposition::NotInInbox);
  // Registered under kFilterManagerObject, the fixture's manager runs from the free ApplyFilters.
  // It is taken out again before the manager is destroyed.
  kit::ObjectRegistry::Instance().PutObject(addressing::kFilterManagerObject, m_manager.get());
  EXPECT_EQ(addressing::ApplyFilters(m_text, m_line, m_dir / "mail/ostr.ndx", {}), 0);
  kit::ObjectRegistry::Instance().RemoveObject(addressing::kFilterManagerObject, m_manager.get());
  EXPECT_TRUE(InFolder("F001"));
  EXPECT_FALSE(m_dir.Exists("mail/30E70001.RCV"));
}

}  // namespace

namespace {

// Folder ids that differ only in letter case name one folder, so the message is filed there once
// and only one update is posted.
TEST_F(ApplyFilters, TwoFiltersIntoOneFolderFileItOnce) {
  AddFilter("F001", Disposition::NotInInbox);
  AddFilter("f001", Disposition::NotInInbox);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(InFolder("F001"));
  EXPECT_FALSE(m_dir.Exists("mail/30E70001.RCV"));
  EXPECT_EQ(Updates(), (std::vector<std::pair<std::string, long>>{{"F001", 1}}));
}

// A second thread runs 40 retrievals, each restoring the inbox file and clearing the earlier F001
// copy. Meanwhile the main thread keeps adding a filter and, while holding the manager's lock,
// removing the first one. Run results are ignored; only the survival of the inbox file is checked.
TEST_F(ApplyFilters, TheListMayChangeWhileARunIsUnderWay) {
  std::atomic<bool> done{false};
  std::thread retrieval([&] {
    for (int i = 0; i < 40; ++i) {
      std::filesystem::remove(m_dir / "mail/F001/30E70001.RCV");
      m_dir.Write("mail/30E70001.RCV", m_text);
      Run();
    }
    done = true;
  });
  while (!done) {
    AddFilter("F001", Disposition::ShowInInbox);
    std::unique_ptr<Filter> removed;
    {
      auto lock = m_manager->Lock();
      // The removed filter is held in "removed" until the end of the loop body, after the lock has
      // been released.
      removed = m_manager->Remove(&*m_manager->begin());
    }
  }
  retrieval.join();
  // Every filter added keeps the message in the inbox, so the file must still exist after the last
  // run.
  EXPECT_TRUE(m_dir.Exists("mail/30E70001.RCV"));
}

}  // namespace
