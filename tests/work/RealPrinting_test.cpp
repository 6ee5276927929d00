// Draft printing through a real print spooler: a private CUPS with a PDF printer, whose output is
// read back as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "store/MailMessage.h"
#include "support/CupsServer.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"
#include "work/MessagePrinting.h"

namespace {

using testing_support::TempDir;
using testing_support::WorkingDirectory;

// The template's $header and $Body are filled from the stored message. The subject holds braces, a
// backslash and quotes, so the checks below expect it to come out word for word.
TEST(RealPrinting, DraftReachesTheSpoolerAndPrintsHeaderBodyAndTabs) {
  testing_support::CupsServer cups;
  if (!cups.Start()) SKIP_OR_FAIL(cups.Problem());
  TempDir dir;
  // Both the template and the message are written into the temporary directory, which becomes the
  // working directory so the relative name draft.tf resolves there.
  WorkingDirectory cwd(dir.Path());
  dir.Write("draft.tf", "Draft of a message\n$header\n----\n$Body\n");
  dir.Write("m.rcv",
            "From: Ann Example <ann@example.org>\nSubject: Braces {open} and back\\slash \"quoted\"\n\n"
            "first\tsecond\nJoined text that is long enough to be wrapped at eighty columns by the "
            "draft printing of the program.\n");
  work::PrintQueueEntry entry;
  entry.fileName = dir / "m.rcv";
  entry.templateName = "draft.tf";
  work::PrintSettings settings;
  // Default settings name no destination, so the job goes to the spooler's default printer, whose
  // PDF NextPdfText reads.
  ASSERT_TRUE(work::PrintQueuedJob(entry, nullptr, settings));
  std::string text = cups.NextPdfText();
  ASSERT_FALSE(text.empty()) << "no PDF came out of the printer\n" << cups.LogText();
  EXPECT_NE(text.find("Draft of a message"), std::string::npos) << text;
  EXPECT_NE(text.find("From: Ann Example <ann@example.org>"), std::string::npos) << text;
  EXPECT_NE(text.find("Subject: Braces {open} and back\\slash \"quoted\""), std::string::npos) << text;
  // The tab must turn into a gap of two or more spaces rather than vanish or shrink to one.
  EXPECT_TRUE(std::regex_search(text, std::regex("first {2,}second"))) << "the tab keeps its gap\n" << text;
  // The body line runs past eighty columns; the break is expected between "draft" and "printing",
  // allowing whatever whitespace the PDF text keeps around the newline.
  EXPECT_TRUE(std::regex_search(text, std::regex("by the draft\\s*\\n\\s*printing of"))) << "wrapped at 80\n" << text;
}

// A draft for a destination the user picked goes to that queue alone; one the spooler does not know
// is refused, and the user hears of it.
TEST(RealPrinting, DraftGoesToThePickedDestination) {
  testing_support::CupsServer cups;
  if (!cups.Start()) SKIP_OR_FAIL(cups.Problem());
  const std::string drafts = "OstrailDrafts";
  // The added queue sits beside the default printer, so a job that went to the wrong queue would
  // show up in the default's output directory.
  if (!cups.AddPrinter(drafts)) FAIL() << cups.Problem();
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  dir.Write("draft.tf", "Draft for the second queue\n$Body\n");
  dir.Write("m.rcv", "From: ann@example.org\nSubject: s\n\nThe body of the picked destination.\n");
  work::PrintQueueEntry entry;
  entry.fileName = dir / "m.rcv";
  entry.templateName = "draft.tf";
  work::PrintSettings settings;
  settings.destination = drafts;
  ASSERT_TRUE(work::PrintQueuedJob(entry, nullptr, settings));
  std::string text = cups.NextPdfText(drafts);
  ASSERT_FALSE(text.empty()) << "no PDF came out of " << drafts << "\n" << cups.LogText();
  EXPECT_NE(text.find("Draft for the second queue"), std::string::npos) << text;
  EXPECT_NE(text.find("The body of the picked destination."), std::string::npos) << text;
  std::error_code error;
  // An empty default output directory shows that the job went to the picked queue only.
  EXPECT_TRUE(std::filesystem::is_empty(cups.OutputDirectory(), error)) << "the default printer printed nothing";

  // A queue name the spooler does not know makes PrintQueuedJob return false.
  settings.destination = "NoSuchQueue";
  EXPECT_FALSE(work::PrintQueuedJob(entry, nullptr, settings));
}

}  // namespace
