// Mail written by strangers, shown through the real path: nothing outside the message is read to
// show it, and no message holds the window or takes memory out of proportion to its size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <chrono>
#include <filesystem>
#include <regex>

#include "compose/LongWords.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/MessageWin.h"
#include "compose/ui/BaseMessageForm.h"
#include "editor/ui/MleWindow.h"
#include "ReadingWindowFixture.h"
#include "support/ProgramRun.h"
#include "support/SkipOrFail.h"

using compose::ui::MessageBodyDocument;
using compose::ui::MessageWin;

namespace {

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A message whose HTML text lies beside a PNG image and a text part, both named by Content-ID.
std::string HtmlMessage(const std::string& html) {
  return "From: stranger@example.net\nTo: me@example.org\nSubject: hostile\nMIME-Version: 1.0\n"
         "Content-Type: multipart/related; boundary=\"rel\"\n\n"
         "--rel\nContent-Type: text/html; charset=UTF-8\n\n" +
         html +
         "\n--rel\nContent-Type: image/png\nContent-ID: <pixel@example.net>\nContent-Transfer-Encoding: base64\n\n"
         "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==\n"
         "--rel\nContent-Type: text/plain\nContent-ID: <words@example.net>\n\nnot an image\n--rel--\n";
}

std::string PlainMessage(const std::string& text) {
  return "From: stranger@example.net\nTo: me@example.org\nSubject: hostile\nMIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n\n" +
         text + "\n";
}

// Style that loads a path once the viewer has decoded its character references, on the elements
// that take a background, and a part of the message that is no image.
std::string LoadingMarkup(const std::string& path) {
  return "<p style=\"background-image: u&#114;l(" + path + ")\">styled</p>"
         "<table style=\"background-image: u&#x72;l('" + path + "')\"><tr>"
         "<td style=\"background: u&#114;l(file://" + path + ")\">cell</td></tr></table>"
         "<img src=\"cid:words@example.net\"><img src=\"cid:pixel@example.net\"><img src=\"cid:absent@example.net\">"
         "<table background=\"cid:words@example.net\"><tr><td>end</td></tr></table>";
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class HostileMailTest : public testing_support::ReadingWindowTest {
 protected:
  // Opens the message through the index view and has the text laid out to its end and painted.
  MessageWin* OpenAndShowAll(const std::string& message) {
    MessageWin* w = OpenMessage(message);
    if (!w) return nullptr;
    QScrollBar* bar = w->Form()->ReadingView()->Body()->verticalScrollBar();
    QApplication::processEvents();
    bar->setValue(bar->maximum());
    (void)w->grab();
    return w;
  }
};

// Every case shows, within a bound far above what it needs and far below what it took before:
// layout that grows with the square of the nesting or of a word's length ran for many seconds.
TEST_F(HostileMailTest, EveryMessageShowsQuicklyInBoundedMemoryAndReadsOnlyItsOwnImages) {
  dir.Write("secret.txt", "SECRET");
  const std::string secret = dir / "secret.txt";
  const std::string word(300000, 'w');
  struct Case {
    const char* name;
    std::string message;
    std::string shown;  // text that must be shown
  } cases[] = {
      {"style loading a device after a character reference", HtmlMessage(LoadingMarkup("/dev/zero")), "styled"},
      {"style loading a file of the user", HtmlMessage(LoadingMarkup(secret)), "cell"},
      {"20 nested tables", HtmlMessage(Repeat("<table><tr><td>", 20) + "deep" + Repeat("</td></tr></table>", 20)),
       "deep"},
      {"22 nested tables never closed", HtmlMessage(Repeat("<table><tr><td>x", 22) + "deeper"), "deeper"},
      {"20,000 unclosed <b>", HtmlMessage(Repeat("<b>", 20000) + "bold"), "bold"},
      {"a 300,000-character word as plain text", PlainMessage(word), word},
      {"a 300,000-character word in HTML", HtmlMessage("<p>" + word + "</p>"), word},
  };
  constexpr auto kHangGuard = std::chrono::seconds(8);  // a guard against a hang, not a speed check
  constexpr long kMostGrowthKb = 300 * 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long peakBefore = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    MessageWin* w = OpenAndShowAll(c.message);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_NE(w, nullptr);
    EXPECT_LT(took, kHangGuard) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_LT(PeakRssKb() - peakBefore, kMostGrowthKb);
    compose::ui::MessageReadingView* view = w->Form()->ReadingView();
    EXPECT_NE(compose::ui::WithoutBreakMarks(view->Body()->toPlainText()).indexOf(QString::fromStdString(c.shown)), -1);
    // Only the image parts of the message are served; everything else gets an answer that is
    // not empty, so that the toolkit never reads the name as a path of its own accord.
    for (const MessageBodyDocument::Request& r : view->Body()->Document()->Requests()) {
      const std::string name = r.name.toString().toStdString();
      EXPECT_TRUE(r.answered) << name;
      EXPECT_EQ(r.served, name == "cid:pixel@example.net") << name;
    }
    w->close();
    QApplication::processEvents();
  }
}

// The break marks in long words never leave the view: not by copy, not by the toolkit's own copy,
// not in the word handed to the web browser; and the text is read as the message has it.
TEST_F(HostileMailTest, BreakMarksStayInTheView) {
  const std::string url = "http://example.org/" + Repeat("path/", 60) + "end";
  MessageWin* w = OpenAndShowAll(PlainMessage("see " + url + " now"));
  ASSERT_NE(w, nullptr);
  compose::ui::MessageReadingView* view = w->Form()->ReadingView();
  ASSERT_NE(view->Body()->toPlainText().indexOf(QChar(0x200B)), -1) << "the long word has no mark";
  QClipboard* clipboard = QApplication::clipboard();
  const QString whole = QString::fromStdString("see " + url + " now\n");
  view->RunEditCommand(editor::ui::CMD_SELECTALL);
  view->RunEditCommand(editor::ui::CMD_COPY);
  EXPECT_EQ(clipboard->text(), whole);
  clipboard->clear();
  view->Body()->copy();
  EXPECT_EQ(clipboard->text(), whole);
  QTextCursor cursor = view->Body()->textCursor();
  cursor.setPosition(int(view->Body()->toPlainText().lastIndexOf("path")));
  view->Body()->setTextCursor(cursor);
  EXPECT_EQ(view->WordAtCursor().toStdString(), url);
  w->close();
}

// Under strace, showing hostile messages opens no file at all: the toolkit's own files (fonts,
// image readers) are opened while a harmless message shows first.
TEST_F(HostileMailTest, ShowingOpensNoFileUnderStrace) {
  const std::string strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace)) SKIP_OR_FAIL("strace is not installed (scripts/deps/build.txt)");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  dir.Write("cid:words@example.net", "a file named as the part");
  dir.Write("warm.eml", HtmlMessage("<h1>Hello</h1><p><b>bold</b> <i>it</i> <u>u</u> <a href=\"http://x\">link</a>"
                                    "<img src=\"cid:pixel@example.net\"></p>"
                                    "<table border=\"1\"><tr><td>a</td><td>b</td></tr></table><pre>code</pre>"));
  const std::vector<std::string> hostile = {
      HtmlMessage(LoadingMarkup("/dev/zero")),
      HtmlMessage(LoadingMarkup(dir / "fifo")),
      HtmlMessage(LoadingMarkup("/etc/passwd") + "<p style=\"background: u&#114;l(/etc/hostname)\">h</p>"),
      HtmlMessage(Repeat("<table><tr><td>", 22) + "deep"),
  };
  std::vector<std::string> args = {dir / "mark-", dir / "warm.eml"};
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    dir.Write("hostile" + std::to_string(i) + ".eml", hostile[i]);
    args.push_back(dir / ("hostile" + std::to_string(i) + ".eml"));
  }
  args.insert(args.begin(), {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", dir / "trace", READING_PROBE});
  testing_support::ProgramOutcome run = testing_support::ProgramRun(strace)
                                            .Args(args)
                                            .Env("QT_QPA_PLATFORM", "offscreen")
                                            .Env("ASAN_OPTIONS", "detect_leaks=0")  // leak checks need ptrace
                                            .TimeLimit(std::chrono::seconds(120))
                                            .Run();
  ASSERT_EQ(run.exitCode, 0) << run.errorText << run.outputText;
  const std::string trace = dir.Read("trace");
  const std::regex opened(R"re(open(?:at2?)?\((?:[A-Z_]+|-?\d+), "([^"]*)")re");
  std::vector<std::string> during;
  int shown = 0;
  bool showing = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, opened)) continue;
    const std::string path = m[1];
    if (path.rfind(dir / "mark-begin-", 0) == 0) {
      showing = true;
    } else if (path.rfind(dir / "mark-end-", 0) == 0) {
      showing = false;
      ++shown;
    } else if (showing) {
      during.push_back(path);
    }
  }
  EXPECT_EQ(shown, int(hostile.size())) << trace.substr(0, 2000);
  EXPECT_TRUE(during.empty()) << ::testing::PrintToString(during);
}

}  // namespace
