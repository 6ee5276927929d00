// Formatted printing on the window side: the document model laid out in a QTextDocument, printed by
// the print thread through QPrinter on a private CUPS with a PDF printer, and the printer setup.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "kit/Clock.h"
#include "kit/ObjectRegistry.h"
#include "support/CupsServer.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"
#include "work/MessagePrinting.h"
#include "work/PrintThread.h"
#include "work/RtfReader.h"
#include "work/ui/DocumentPrinter.h"
#include "work/ui/PrintSetupForm.h"

namespace {

using testing_support::TempDir;
using testing_support::WorkingDirectory;
using namespace std::chrono_literals;

TEST(DocumentLayout, KeepsTextAlignmentFontsAndPageBreaks) {
  testing_support::TestApp();
  work::RtfReadResult read = work::ReadRtf(
      "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
      "\\paperw11906\\paperh16838\\margl1134"
      "\\pard\\qr right\\par\\pard\\f1\\fs20 a\\tab b\\line c\\par\\par\\page {\\b bold} \\{x\\}}");
  ASSERT_EQ(read.error, work::kRtfOk);
  std::unique_ptr<QTextDocument> doc = work::ui::BuildTextDocument(read.document);
  EXPECT_EQ(doc->toRawText().replace(QChar::ParagraphSeparator, '\n'),
            QString("right\na\tb") + QChar::LineSeparator + "c\n\nbold {x}");
  QTextBlock first = doc->begin();
  EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  QTextBlock second = first.next();
  EXPECT_EQ(second.charFormat().fontStyleHint(), QFont::Monospace);
  EXPECT_TRUE(second.charFormat().fontFamilies().toStringList().contains("Courier"));
  QTextBlock last = doc->lastBlock();
  EXPECT_EQ(last.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
  EXPECT_EQ(last.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  // A4 at 96 pixels per inch, with the 2 cm left margin.
  EXPECT_NEAR(doc->pageSize().width(), 11906 * 96.0 / 1440, 0.5);
  EXPECT_NEAR(doc->rootFrame()->frameFormat().leftMargin(), 1134 * 96.0 / 1440, 0.5);
}

// One private CUPS for the whole program: the printing library keeps the first server it was
// pointed at for the life of each thread.
class RealPrinting : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::TestApp();
    s_cups = new testing_support::CupsServer;
    if (!s_cups->Start()) s_problem = s_cups->Problem();
  }
  static void TearDownTestSuite() {
    delete s_cups;
    s_cups = nullptr;
  }
  void SetUp() override {
    if (!s_problem.empty()) SKIP_OR_FAIL(s_problem);
  }
  static testing_support::CupsServer* s_cups;
  static std::string s_problem;
};
testing_support::CupsServer* RealPrinting::s_cups = nullptr;
std::string RealPrinting::s_problem;

// The whole formatted path: the index entry's file, the shipped "printer.tf", the print thread, our
// reader, QTextDocument and QPrinter, the spooler, and the PDF's text.
TEST_F(RealPrinting, FormattedMessageComesOutWithHeaderBodySpecialCharactersAndTabs) {
  TempDir dir;
  WorkingDirectory cwd(dir.Path());
  testing_support::ScriptedDialogs dialogs;
  dir.Write("printer.tf", [] {
    std::ifstream in(std::string(OSTR_SHIPPED_DATA) + "/printer.tf", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }());
  dir.Write("m.rcv",
            "From: Ann Example <ann@example.org>\nTo: bob@example.org\n"
            "Subject: Braces {open} and back\\slash \\par \"quoted\"\n\n"
            "x\tcolumn\nclosing } brace and \\b not bold\n");
  work::ui::DocumentPrinter printer;
  ASSERT_TRUE(printer.HasPrinter()) << "the private CUPS's default destination";
  EXPECT_EQ(printer.PrinterName(), testing_support::CupsServer::kPrinter);

  testing_support::RecordingWindow main;
  kit::VirtualClock clock;
  work::PrintThread::Options options;
  options.clock = &clock;
  options.printer = [&printer](const work::PrintQueueEntry& entry) {
    return work::PrintQueuedJob(entry, &printer, work::PrintSettings{});
  };
  work::PrintThread thread(main.Ref(), options);
  thread.Enqueue(dir / "m.rcv", "m.rcv", work::kFormattedTemplate, true, work::PrintThread::Release::Yes, false);
  std::string text = s_cups->NextPdfText();
  ASSERT_FALSE(text.empty()) << "no PDF came out of the printer\n" << s_cups->LogText();
  EXPECT_NE(text.find("From: Ann Example <ann@example.org>"), std::string::npos) << text;
  EXPECT_NE(text.find("To: bob@example.org"), std::string::npos) << text;
  EXPECT_NE(text.find("Subject: Braces {open} and back\\slash \\par \"quoted\""), std::string::npos) << text;
  EXPECT_NE(text.find("closing } brace and \\b not bold"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("x {3,}column"))) << "the tab keeps its gap\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Printed by Ostrail on \\d+ \\w+ \\d{4}"))) << text;
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_TRUE(dialogs.Alarms().empty());
}

TEST_F(RealPrinting, SetupListsTheDestinationsAndTakesTheChoice) {
  work::ui::DocumentPrinter printer;
  kit::ObjectRegistry::Instance().PutObject(work::ui::kFormattedPrinterObject,
                                            static_cast<work::FormattedPrinter*>(&printer));
  work::ui::PrintSetupForm form(nullptr, printer.PrinterName(), printer.Options());
  QTreeWidget* list = form.List();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), testing_support::CupsServer::kPrinter);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0)) << "the printer given is selected";
  form.show();
  QApplication::processEvents();
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  EXPECT_TRUE(form.grab().save(QString::fromStdString(std::string(bin ? bin : SCREENSHOT_DIR) + "/printer-setup.png")));
  // Nothing selected: neither OK nor the job properties can act.
  list->setCurrentItem(nullptr);
  auto* ok = form.findChild<QPushButton*>("1");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->isEnabled());
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_TRUE(ok->isEnabled());
  // The job properties of the selected destination open on it and hand back what they chose.
  QString propertiesTitle;
  testing_support::WhenModal([&](QWidget* dialog) {
    propertiesTitle = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->accept();
  });
  form.JobProperties();
  EXPECT_EQ(propertiesTitle, QString(testing_support::CupsServer::kPrinter) + " - Job Properties");
  EXPECT_EQ(form.Options().copies, 1);
  form.accept();
  EXPECT_EQ(form.Printer(), testing_support::CupsServer::kPrinter);
  // Only a destination the user picked is one drafts are sent to by name; until then the default.
  EXPECT_TRUE(printer.ChosenPrinter().isEmpty());
  printer.SetPrinter(form.Printer(), form.Options());
  EXPECT_EQ(printer.ChosenPrinter(), testing_support::CupsServer::kPrinter);
  kit::ObjectRegistry::Instance().PutObject(work::ui::kFormattedPrinterObject,
                                            static_cast<work::FormattedPrinter*>(nullptr));
}

}  // namespace
