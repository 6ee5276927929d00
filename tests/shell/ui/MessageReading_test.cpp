// The message window reading MIME mail: decoded text and headers, HTML that never reaches outside
// the message, attachments saved and opened, and the raw source a command away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QTextBrowser>
#include <filesystem>

#include "compose/MessageCommands.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/MessageWin.h"
#include "editor/ui/MleWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/BaseForm.h"
#include "shell/Session.h"
#include "shell/ui/IndexForm.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MessageCounter.h"
#include "work/MessagePrinting.h"
#include "work/PrintThread.h"
#include "support/ModalScript.h"
#include "ReadingWindowFixture.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using compose::ui::MessageWin;
using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

// An HTML newsletter with a plain-text-less body, an inline logo, a tracking image, a script, and
// two attachments: a PDF with an RFC 2231 name and a file whose name tries to leave its directory.
const std::string kHtmlWithAttachments =
    "Date: Thu, 7 Dec 1995 14:30:00 +0100\n"
    "From: =?UTF-8?Q?Fran=C3=A7oise_Dupr=C3=A9?= <fd@example.org>\n"
    "To: me@example.org\n"
    "Subject: =?UTF-8?B?UHJvZ3JhbW1lIGR1IHPDqW1pbmFpcmUg4oCTIMOpdMOp?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"mix\"\n"
    "\n"
    "--mix\n"
    "Content-Type: multipart/related; boundary=\"rel\"\n"
    "\n"
    "--rel\n"
    "Content-Type: text/html; charset=ISO-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "<html><body><h2>S=E9minaire d'=E9t=E9</h2><p>Bonjour,</p>\n"
    "<p>voici le <b>programme</b> du s=E9minaire. <img src=3D\"cid:logo@example.org\"></p>\n"
    "<img src=3D\"http://tracker.example.net/open.gif\"><img src=3D\"file:///etc/passwd\">\n"
    "<script>document.location=3D'http://evil.example'</script>\n"
    "<form action=3D\"http://evil.example\"><input type=3Dsubmit value=3DGo></form>\n"
    "<ul><li>Lundi : accueil</li><li>Mardi : ateliers</li></ul></body></html>\n"
    "--rel\n"
    "Content-Type: image/png\n"
    "Content-ID: <logo@example.org>\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAEFklEQVR4nA3Moe52UADA4e9K/lEU\n"
    "xZNMEEw64TcTBJNOMkEw6SQTBJNOMkEw6SQTBJNE1/O9zwU8//54HB6Xx+MRPAFPxCN5Up6cR/FU\n"
    "PA2P5ul5Rh7Ds/BsPJbn5Ll5Xp6P598fl8PlcnlcgivgirgkV8qVcymuiqvh0lw918hluBaujcty\n"
    "nVw318v1cf2iw+FwOTwOwRFwRBySI+XIORRHxdFwaI6eY+QwHAvHxmE5To6b4+X4OH6RdbAu1sMK\n"
    "bICNsBKbYnOswlbYBquxPXbEGuyC3bAWe2Jv7Iv9sL9od9hddo9dsAfsEbtkT9lzdsVesTfsmr1n\n"
    "H9kN+8K+sVv2k/1mf9k/9l+0Oqwuq8cqWAPWiFWypqw5q2KtWBtWzdqzjqyGdWHdWC3ryXqzvqwf\n"
    "6y+aHWaX2WMWzAFzxCyZU+acWTFXzA2zZu6ZR2bDvDBvzJb5ZL6ZX+aP+RcZB+NiPIzABJgIIzEp\n"
    "JscoTIVpMBrTY0aMwSyYDWMxJ+bGvJgP84smh8ll8pgEU8AUMUmmlClnUkwVU8OkmXqmkckwLUwb\n"
    "k2U6mW6ml+lj+kWDw+AyeAyCIWCIGCRDypAzKIaKoWHQDD3DyGAYFoaNwTKcDDfDy/Ax/KLOoXPp\n"
    "PDpBF9BFdJIupcvpFF1F19Bpup5upDN0C91GZ+lOupvupfvofpF20C7aQwt0gI7QEp2ic7RCV+gG\n"
    "rdE9ekQb9ILe0BZ9om/0i/7Qv6h1aF1aj1bQBrQRraRNaXNaRVvRNrSatqcdaQ3tQrvRWtqT9qZ9\n"
    "aT/aX1Q71C61Ry2oA+qIWlKn1Dm1oq6oG2pN3VOP1IZ6od6oLfVJfVO/1B/1LyodSpfSoxSUAWVE\n"
    "KSlTypxSUVaUDaWm7ClHSkO5UG6UlvKkvClfyo/yFykH5aI8lEAFqAglUSkqRylUhWpQGtWjRpRB\n"
    "LagNZVEn6ka9qA/1iwqHwqXwKARFQBFRSIqUIqdQFBVFQ6EpeoqRwlAsFBuFpTgpboqX4qP4RZlD\n"
    "5pJ5ZIIsIIvIJFlKlpMpsoqsIdNkPdlIZsgWso3Mkp1kN9lL9pH9osQhcUk8EkESkEQkkiQlyUkU\n"
    "SUXSkGiSnmQkMSQLyUZiSU6Sm+Ql+Uh+kXSQLtJDCmSAjJASmSJzpEJWyAapkT1yRBrkgtyQFnki\n"
    "b+SL/JC/KHaIXWKPWBAHxBGxJE6Jc2JFXBE3xJq4Jx6JDfFCvBFb4pP4Jn6JP+JfFDqELqFHKAgD\n"
    "wohQEqaEOaEirAgbQk3YE46EhnAh3Agt4Ul4E76EH+Ev8h18F9/DF/gBfoQv8VP8HF/hV/gNvsbv\n"
    "8Ud8g7/gb/gW/8S/8V/8D/8XCQfhIjyEQASICCERKSJHKESFaBAa0SNGhEEsiA1hESfiRryID/Ef\n"
    "xukD7nDXphAAAAAASUVORK5CYII=\n"
    "--rel--\n"
    "--mix\n"
    "Content-Type: application/pdf\n"
    "Content-Disposition: attachment; filename*=UTF-8''programme%20%C3%A9t%C3%A9.pdf\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQKJcOkw7zDtsOfCg==\n"
    "--mix\n"
    "Content-Type: text/plain\n"
    "Content-Disposition: attachment; filename=\"../../outside.sh\"\n"
    "\n"
    "echo hello\n"
    "--mix--\n";

class MessageReadingTest : public testing_support::ReadingWindowTest {};

TEST_F(MessageReadingTest, HtmlMailShowsDecodedAndReachesNothingOutsideTheMessage) {
  MessageWin* w = OpenMessage(kHtmlWithAttachments);
  ASSERT_NE(w, nullptr);
  compose::ui::MessageReadingView* view = w->Form()->ReadingView();
  ASSERT_TRUE(view->isVisible());
  EXPECT_FALSE(w->Form()->MessagePane()->isVisible());
  // The caption comes from the index entry, decoded when it was built.
  EXPECT_NE(w->windowTitle().indexOf("Programme du séminaire – été - Françoise Dupré"), -1)
      << w->windowTitle().toStdString();
  QString header = view->HeaderLabel()->text();
  EXPECT_NE(header.indexOf("From: Françoise Dupré <fd@example.org>"), -1) << header.toStdString();
  EXPECT_NE(header.indexOf("Subject: Programme du séminaire – été"), -1);

  QString shown = view->Body()->toPlainText();
  EXPECT_NE(shown.indexOf("Séminaire d'été"), -1) << shown.toStdString();
  EXPECT_NE(shown.indexOf("Mardi : ateliers"), -1);
  EXPECT_EQ(shown.indexOf("document.location"), -1);
  EXPECT_EQ(shown.indexOf("Go"), -1);
  // The document asked for its logo only; the tracker and the local file were taken out before.
  EXPECT_EQ(view->Body()->RefusedResources(), 0);
  QPixmap logo = qvariant_cast<QPixmap>(view->Body()->loadResource(QTextDocument::ImageResource, QUrl("cid:logo@example.org")));
  EXPECT_EQ(logo.size(), QSize(24, 24));
  // Asked directly, the browser refuses whatever is not an image of the message, with an answer
  // that is not empty: an empty one would have the toolkit read the name as a path itself.
  for (const char* url : {"http://tracker.example.net/open.gif", "file:///etc/passwd", "/etc/passwd", "cid:absent"}) {
    for (int type : {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource),
                     int(QTextDocument::HtmlResource)}) {
      QVariant answer = view->Body()->loadResource(type, QUrl(url));
      EXPECT_TRUE(answer.isValid() && !answer.isNull()) << url << " " << type;
      if (type == QTextDocument::ImageResource) {
        EXPECT_EQ(qvariant_cast<QPixmap>(answer).size(), QSize(1, 1)) << url;
      } else {
        EXPECT_TRUE(answer.toByteArray().isEmpty()) << url;
      }
    }
  }

  ASSERT_EQ(view->AttachmentList()->count(), 3);
  EXPECT_EQ(view->AttachmentList()->item(1)->text().toStdString(), "programme été.pdf  (application/pdf, 19 bytes)");

  // "Show source" brings the raw text back, and again the decoded view.
  w->OnCommand(compose::MC_SHOW_SOURCE);
  EXPECT_TRUE(w->Form()->MessagePane()->isVisible());
  EXPECT_FALSE(view->isVisible());
  EXPECT_NE(w->Form()->MessagePane()->Text().find("=?UTF-8?B?UHJvZ3JhbW1l"), std::string::npos);
  w->OnCommand(compose::MC_SHOW_SOURCE);
  EXPECT_TRUE(view->isVisible());
  w->close();
}

TEST_F(MessageReadingTest, AttachmentsAreSavedConfinedAndOpenedWithTheOpener) {
  testing_support::ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.Path());
  MessageWin* w = OpenMessage(kHtmlWithAttachments);
  ASSERT_NE(w, nullptr);
  compose::ui::MessageReadingView* view = w->Form()->ReadingView();
  view->AttachmentList()->setCurrentRow(1);
  view->findChild<QPushButton*>("saveAttachment")->click();
  EXPECT_EQ(dir.Read("Attached/programme été.pdf"), "%PDF-1.4\n%\xC3\xA4\xC3\xBC\xC3\xB6\xC3\x9F\n");
  // The name that climbs out of its directory lands inside it.
  view->AttachmentList()->setCurrentRow(2);
  view->findChild<QPushButton*>("saveAttachment")->click();
  // The line end before a boundary belongs to the boundary (RFC 2046 section 5.1.1).
  EXPECT_EQ(dir.Read("Attached/outside.sh"), "echo hello");
  EXPECT_FALSE(std::filesystem::exists(dir / "outside.sh"));
  EXPECT_EQ(std::filesystem::status(dir / "Attached/outside.sh").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Saving again asks first; "no" keeps the file.
  dir.Write("Attached/outside.sh", "mine");
  dialogs.Answer(kit::MBID_NO);
  view->findChild<QPushButton*>("saveAttachment")->click();
  EXPECT_EQ(dir.Read("Attached/outside.sh"), "mine");

  dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.Path() + "/args.tmp\"\nmv \"" + dir.Path() +
                          "/args.tmp\" \"" + dir.Path() + "/args\"\n");
  std::filesystem::permissions(dir / "opener", std::filesystem::perms::owner_all);
  w->urlOpener = dir / "opener";
  view->AttachmentList()->setCurrentRow(1);
  view->findChild<QPushButton*>("openAttachment")->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(dir / "args"); }));
  std::string args = dir.Read("args");
  ASSERT_EQ(args.substr(0, 2), "1\n");
  std::string opened = args.substr(2, args.size() - 3);
  EXPECT_EQ(opened, w->openedAttachmentDirectory + "/programme été.pdf");
  // The copy lies where the program clears old copies away.
  EXPECT_EQ(std::filesystem::path(w->openedAttachmentDirectory).parent_path(), dir / "ostrail-open");
  EXPECT_EQ(std::filesystem::status(w->openedAttachmentDirectory).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  w->close();
}

TEST_F(MessageReadingTest, PlainOldMailKeepsTheRawPane) {
  MessageWin* w = OpenMessage("From: ann@example.org\nSubject: hi\nTo: me@example.org\n\nK\xE4se und Brot\n");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Form()->MessagePane()->isVisible());
  EXPECT_FALSE(w->Form()->ReadingView()->isVisible());
  w->close();
}

// Print, find and the clipboard commands take the message as the reading view shows it, never the
// base64 behind it; with "show source" they take the raw text again.
TEST_F(MessageReadingTest, PrintFindAndCopyTakeTheTextAsRead) {
  const std::string encoded =
      "From: =?UTF-8?Q?Ren=C3=A9?= <rene@example.org>\n"
      "To: me@example.org\n"
      "Subject: =?UTF-8?Q?Rendez-vous_=C3=A0_midi?=\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: base64\n"
      "\n"
      "UmVuZGV6LXZvdXMgw6AgbGEgZ2FyZSDDoCBtaWRpLgpBcHBvcnRleiBsZSBwbGFuIGRlIGxhIGdh\n"
      "cmUuCg==\n";
  const QString body = QStringLiteral("Rendez-vous à la gare à midi.\nApportez le plan de la gare.\n");
  CurrentSettings().showHeadersNow = 1;
  QPointer<MessageWin> w = OpenMessage(encoded);
  ASSERT_TRUE(w);
  compose::ui::MessageReadingView* view = w->Form()->ReadingView();
  compose::ui::MessageBodyBrowser* shown = view->Body();
  ASSERT_TRUE(view->isVisible());

  // Draft printing through the real job, into the port file (no spooler here).
  dir.Write("draft.tf", "$header\n--\n$Body\n");
  work::PrintThread::Options options;
  options.startThread = false;
  options.printer = [](const work::PrintQueueEntry& entry) {
    work::PrintSettings settings;
    settings.spooler.clear();
    return work::PrintQueuedJob(entry, nullptr, settings);
  };
  work::PrintThread printer(kit::WindowRef{}, options);
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, &printer);
  auto printed = [&] {
    printer.Pass();
    std::string paper = dir.Read("lpt1");
    std::filesystem::remove(dir / "lpt1");
    return paper;
  };
  w->OnCommand(compose::MC_PRINT_DRAFT);
  EXPECT_EQ(printed(),
            "From: René <rene@example.org>\nTo: me@example.org\nSubject: Rendez-vous à midi\n--\n"
            "Rendez-vous à la gare à midi.\nApportez le plan de la gare.\n\f\n");
  // A selection prints alone, under the same header.
  QTextCursor selection(shown->document());
  selection.setPosition(int(body.indexOf("Apportez")));
  selection.setPosition(int(body.indexOf(" de la")), QTextCursor::KeepAnchor);
  shown->setTextCursor(selection);
  w->OnCommand(compose::MC_PRINT_DRAFT);
  std::string paper = printed();
  EXPECT_NE(paper.find("Subject: Rendez-vous à midi\n"), std::string::npos) << paper;
  EXPECT_NE(paper.find("--\nApportez le plan"), std::string::npos) << paper;
  EXPECT_EQ(paper.find("gare"), std::string::npos) << paper;

  // Find runs through the header lines shown, then the text; "find again" (its key typed in the
  // text) goes on from the hit.
  testing_support::WhenModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("search")->setText("MIDI");
    dialog->findChild<QPushButton*>("Search")->click();
  });
  w->OnCommand(compose::MC_FIND);
  EXPECT_EQ(view->HeaderLabel()->selectedText(), "midi");
  EXPECT_FALSE(shown->textCursor().hasSelection());
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  shown->setFocus();
  QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(view->HeaderLabel()->hasSelectedText());
  EXPECT_EQ(shown->textCursor().selectedText(), "midi");
  EXPECT_EQ(shown->textCursor().selectionStart(), body.indexOf("midi"));
  EXPECT_TRUE(dialogs.Boxes().empty());
  QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);  // not found after the last
  EXPECT_EQ(shown->textCursor().selectedText(), "midi");

  // The clipboard: copy all (the menu's key) takes the header lines shown and the decoded text; the
  // cut key copies a selection; select all then copy from the menu takes the whole text shown.
  QClipboard* clipboard = QApplication::clipboard();
  QTest::keyClick(shown, Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "From: René <rene@example.org>\nTo: me@example.org\nSubject: Rendez-vous à midi\n\n" + body);
  QTest::keyClick(shown, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(clipboard->text(), "midi");
  QMenu* edit = w->PreparedMenu("~Edit");
  auto item = [edit](int command) {
    for (QAction* a : edit->actions())
      if (a->data().toInt() == command) return a;
    return static_cast<QAction*>(nullptr);
  };
  item(editor::ui::CMD_SELECTALL)->trigger();
  edit = w->PreparedMenu("~Edit");
  ASSERT_TRUE(item(editor::ui::CMD_COPY)->isEnabled());
  EXPECT_FALSE(item(editor::ui::CMD_PASTE)->isEnabled());
  item(editor::ui::CMD_COPY)->trigger();
  EXPECT_EQ(clipboard->text(), body);

  // The source shown, the commands are the raw pane's again.
  w->OnCommand(compose::MC_SHOW_SOURCE);
  w->OnCommand(compose::MC_COPY_ALL);
  EXPECT_NE(clipboard->text().indexOf("UmVuZGV6LXZvdXMg"), -1);
  w->OnCommand(compose::MC_PRINT_DRAFT);
  EXPECT_NE(printed().find("Content-Transfer-Encoding: base64"), std::string::npos);
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, static_cast<work::PrintThread*>(nullptr));
  w->close();
}

// What the raw read-only pane offers works the same in the reading view, each on the text it
// shows: "+", "-" and Del step and delete, the right button's menu copies the selection and hands
// the word at the cursor to the web browser, and the copy keys follow the selection made after
// the "~Edit" menu last opened.
TEST_F(MessageReadingTest, ReadOnlyKeysAndTheTextMenuWorkInTheReadingViewAsInTheRawPane) {
  const std::string text =
      "From: ann@example.org\n"
      "To: me@example.org\n"
      "Subject: plan\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "\n"
      "Rendez-vous =C3=A0 la gare.\n"
      "Le plan: http://example.org/plan?gare=3D1 ici\n";
  struct Row {
    const char* name;
    bool source;         // "show source": the raw pane in place of the reading view
    QString selection;   // a run of the text shown, selected and copied
    std::string word;    // the word the web browser gets, the cursor standing in it
  };
  const Row rows[] = {
      {"reading view", false, QStringLiteral("à la gare"), "http://example.org/plan?gare=1"},
      {"raw pane", true, QStringLiteral("=C3=A0 la gare"), "http://example.org/plan?gare=3D1"},
  };
  CurrentSettings().confirmDeleteViewer = 0;
  dir.Write("opener", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir.Path() + "/url.tmp\"\nmv \"" + dir.Path() +
                          "/url.tmp\" \"" + dir.Path() + "/url\"\n");
  std::filesystem::permissions(dir / "opener", std::filesystem::perms::owner_all);
  QClipboard* clipboard = QApplication::clipboard();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QPointer<MessageWin> w = OpenFirstOf({text, text});
    ASSERT_TRUE(w);
    const std::string first = inbox->EntryAt(0)->fileName(), second = inbox->EntryAt(1)->fileName();
    w->urlOpener = dir / "opener";
    if (row.source) w->OnCommand(compose::MC_SHOW_SOURCE);
    QWidget* shown = row.source ? static_cast<QWidget*>(w->Form()->MessagePane()) : w->Form()->ReadingView()->Body();
    ASSERT_TRUE(shown->isVisible());
    auto* plain = qobject_cast<QPlainTextEdit*>(shown);
    auto* rich = qobject_cast<QTextEdit*>(shown);
    QTextDocument* document = plain ? plain->document() : rich->document();
    auto place = [&](QTextCursor cursor) { plain ? plain->setTextCursor(cursor) : rich->setTextCursor(cursor); };
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    shown->setFocus();

    // The "~Edit" menu opened and closed without a selection greys Copy and Append while it is
    // open only: their keys, which the text control has no use of its own for (Shift+Del copies
    // text that is only read), then take the selection made since.
    place(QTextCursor(document));
    QMenu* edit = w->PreparedMenu("~Edit");
    edit->popup(QPoint(0, 0));
    for (QAction* a : edit->actions()) {
      if (a->data().toInt() == editor::ui::CMD_COPY || a->data().toInt() == editor::ui::CMD_APPEND) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
      }
    }
    edit->close();
    place(document->find(row.selection));
    clipboard->clear();
    QTest::keyClick(shown, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), row.selection);
    QTest::keyClick(shown, Qt::Key_Plus, Qt::AltModifier);
    EXPECT_EQ(clipboard->text(), row.selection + '\n' + row.selection);
    clipboard->clear();
    QTest::keyClick(shown, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), row.selection);

    // The right button's menu.
    auto popup = [&]() -> QMenu* {
      QWidget* viewport = plain ? plain->viewport() : rich->viewport();
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(viewport, &event);
      for (QMenu* menu : w->findChildren<QMenu*>())
        if (menu->isVisible() && menu != edit) return menu;
      return nullptr;
    };
    auto choose = [](QMenu* menu, const QString& text) {
      if (!menu) return ADD_FAILURE() << "no menu for " << text.toStdString();
      for (QAction* a : menu->actions())
        if (a->text() == text) a->trigger();
      menu->close();
    };
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts.join('|'), "&Reply|&Forward|&Copy|&Append|&Web browser|&Ftp");
    clipboard->clear();
    choose(menu, "&Copy");
    EXPECT_EQ(clipboard->text(), row.selection);
    clipboard->setText("earlier");
    choose(popup(), "&Append");
    EXPECT_EQ(clipboard->text(), "earlier\n" + row.selection);
    QTextCursor inWord = document->find("http");
    inWord.clearSelection();
    place(inWord);
    choose(popup(), "&Web browser");
    EXPECT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(dir / "url"); }));
    EXPECT_EQ(dir.Read("url"), row.word);
    std::filesystem::remove(dir / "url");

    // The keys, last: Del deletes the message and closes the window (no question asked here).
    QTest::keyClick(shown, Qt::Key_Plus);
    EXPECT_EQ(w->EntryFileName(), second);
    QTest::keyClick(shown, Qt::Key_Minus);
    EXPECT_EQ(w->EntryFileName(), first);
    QTest::keyClick(shown, Qt::Key_Delete);
    EXPECT_EQ(inbox->RowCount(), 1);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !w; }));
  }
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_TRUE(dialogs.Alarms().empty());
}

// Not a check: leaves a picture of the reading view for anyone without a display
// (build/test/tests/shell/ui/message-window-html.png).
TEST_F(MessageReadingTest, ScreenshotOfAnHtmlMessageWithAttachments) {
  CurrentSettings().showHeadersNow = 1;
  MessageWin* w = OpenMessage(kHtmlWithAttachments);
  ASSERT_NE(w, nullptr);
  w->resize(760, 520);
  QApplication::processEvents();
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  std::string target = std::string(bin ? bin : SCREENSHOT_DIR) + "/message-window-html.png";
  EXPECT_TRUE(w->grab().save(QString::fromStdString(target)));
  w->close();
}

}  // namespace
