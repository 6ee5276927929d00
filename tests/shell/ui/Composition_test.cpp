// Writing in the message windows: replies, forwards, new and revised messages, the header and
// reply-address dialogs, drafts and their recovery, and what a send leaves in the outbox->
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <filesystem>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroup.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/ui/PickListForms.h"
#include "compose/MessageCommands.h"
#include "compose/TemplateStore.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/EditHeaderForm.h"
#include "compose/ui/MessageWin.h"
#include "editor/Uuencode.h"
#include "editor/ui/MleWindow.h"
#include "kit/MutexSemaphore.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/CellBox.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/OutBoxForm.h"
#include "store/HeaderFields.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/MessageCounter.h"
#include "support/IndexedMessages.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "work/MailService.h"

using namespace shell;
using compose::ui::EditHeaderForm;
using compose::ui::MessageWin;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModalTitled;
using testing_support::WorkingDirectory;

namespace {

using Message = testing_support::IndexedMessage;

// Two template sections, each named between backquotes. Reply writes the "wrote:" line only when
// the message is not new, then $BODY; Forward puts the original header before the body.
constexpr const char* kTemplates =
    "`Reply`\n$if NOT NEW\n@HEADERINFO:From@ wrote:\n$end\n$BODY\nRegards\n"
    "`Forward`\n----- Forwarded message -----\n$header\n$BODY\n";

// Builds a received message's text: fixed Date and To headers around the given header lines, a
// blank line, then the body.
std::string Received(const std::string& headerLines, const std::string& body) {
  return "Date: Thu, 7 Dec 1995 14:30:00 +0100\n" + headerLines + "To: me@example.org\n\n" + body;
}

std::string Field(store::MailMessage& m, const char* name) {
  std::string value;
  store::GetHeaderValue(m, name, value);
  return value;
}

// Not a check: a picture of a window for anyone without a display (build/test/tests/shell/ui/).
void SavePicture(QWidget* w, const char* name) {
  // OSTR_SCREENSHOT_DIR, when set, replaces the built-in SCREENSHOT_DIR. Events are processed
  // first so pending layout and painting are done before the grab.
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(bin ? bin : SCREENSHOT_DIR) + "/" + name)));
}

// Acts on the header dialog once it is up.
void OnHeaderDialog(std::function<void(EditHeaderForm&)> act) {
  // Must be set up before the command that opens the dialog. The cast relies on the dialog titled
  // "Message Header" being an EditHeaderForm.
  WhenModalTitled("Message Header", [act = std::move(act)](QDialog* d) { act(*static_cast<EditHeaderForm*>(d)); });
}

class CompositionTest : public ::testing::Test {
 protected:
  // The settings and options are globals, so each test starts from defaults, with its own from
  // address and the Reply template. reformatOutgoing is 0 so sent text compares as written. The
  // empty outbox index exists before the OutBoxForm reads it, and the service's threads are not
  // started, so queued mail stays countable through Queued().
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
    SetField(CurrentSettings().fromAddress, "me@example.org");
    SetField(CurrentSettings().replyTemplate, "Reply");
    CurrentSettings().reformatOutgoing = 0;
    automaticWork = false;  // queued messages stay in the queue
    auto& registry = kit::ObjectRegistry::Instance();
    registry.PutObject(kit::ui::kPlacementProfileObject, &profile);
    dir.Write("ostr.tf", kTemplates);
    registry.PutObject(compose::kTemplatesObjectName, &templates);
    dir.Write("mail/ostr.out", "");
    inbox = std::make_unique<ui::IndexForm>(nullptr, "mail/ostr.ndx");
    outbox = std::make_unique<ui::OutBoxForm>(nullptr, "mail/ostr.out", ui::OutBoxForm::kOutbox);
    work::MailService::Options threads;
    threads.retrieval.startThread = false;
    threads.sending.startThread = false;
    service = std::make_unique<work::MailService>(work::MailService::Windows{main.Ref(), inbox->Ref(), outbox->Ref(), {}},
                                                  threads);
    service->SetOutboxKeeper(outbox.get());
    outbox->LoadRows();
    inbox->SetOutbox(outbox.get());
    inbox->SetService(service.get());
    outbox->SetService(service.get());
  }
  void TearDown() override {
    // Eight OK answers are queued before the windows close, so any prompt about unsaved changes
    // gives them up instead of blocking teardown.
    for (int i = 0; i < 8; ++i) dialogs.Answer(kit::MBID_OK);  // changes left in windows are given up
    inbox->CloseAllWindows();
    outbox->CloseAllWindows();
    QApplication::processEvents();
    inbox.reset();
    outbox.reset();
    auto& registry = kit::ObjectRegistry::Instance();
    // Every registry entry set by the fixture or by a test is cleared, because each points at an
    // object that dies with this test.
    registry.PutObject(kit::ui::kPlacementProfileObject, static_cast<kit::Profile*>(nullptr));
    registry.PutObject(compose::kTemplatesObjectName, static_cast<compose::TemplateStore*>(nullptr));
    registry.PutObject(kAddressBookObject, static_cast<addressing::AddressBook*>(nullptr));
    registry.PutObject(kGroupManagerObject, static_cast<addressing::AddressGroupManager*>(nullptr));
  }
  void WriteList(const std::string& index, const std::vector<Message>& messages) {
    testing_support::WriteIndexedMessages(dir, "mail/" + index, messages);
  }
  // Selects only the named entry, issues command 1000 to the view, then finds the window by its
  // entry file name among the view's open windows; nullptr if none matches.
  MessageWin* Open(ui::BaseIndexForm& view, const std::string& name) {
    view.ReloadList();
    view.Box()->SelectOnly(view.RowOf(store::FindMailEntry(*view.List(), name)));
    view.OnCommand(1000);
    for (QWidget* w : view.OpenWindows())
      if (auto* message = dynamic_cast<MessageWin*>(w); message && message->EntryFileName() == name) return message;
    return nullptr;
  }
  MessageWin* OpenReceived(const std::string& text) {
    WriteList("ostr.ndx", {{"30E70001.RCV", text}});
    return Open(*inbox, "30E70001.RCV");
  }
  // "~New message..." with the header dialog filled in and accepted.
  MessageWin* NewMessageTo(const std::string& to, const std::string& subject = "s") {
    OnHeaderDialog([to, subject](EditHeaderForm& d) {
      d.FieldOf(307)->setText(QString::fromStdString(to));
      d.FieldOf(310)->setText(QString::fromStdString(subject));
      d.accept();
    });
    return static_cast<MessageWin*>(inbox->NewMessage());
  }
  // The outbox's message files, as the outbox index lists them.
  std::vector<std::string> OutboxFiles() {
    outbox->ReloadList();
    std::vector<std::string> names;
    for (const auto& e : outbox->List()->entries) names.push_back(e.fileName());
    return names;
  }
  // Declaration order matters: cwd needs dir, and profile and templates are built after cwd so
  // "ostr.tf" is read relative to dir. Destruction runs in reverse, so the working directory is
  // restored before dir goes.
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  kit::Profile profile{dir / "OSTRC.INI"};
  compose::TemplateStore templates{"ostr.tf"};
  testing_support::RecordingWindow main;
  std::unique_ptr<work::MailService> service;
  std::unique_ptr<ui::IndexForm> inbox;
  std::unique_ptr<ui::OutBoxForm> outbox;
};

TEST_F(CompositionTest, AReplyIsWrittenFromTheTemplateSentToTheOutboxAndMarksTheMessageReplied) {
  MessageWin* w = OpenReceived(Received("From: Ann <ann@example.org>\nSubject: RE: Plans\nMessage-ID: <p1@x>\n",
                                        "Shall we meet?\n-- \nAnn\n"));
  ASSERT_NE(w, nullptr);
  std::string subjectShown;
  OnHeaderDialog([&](EditHeaderForm& d) {
    subjectShown = d.FieldOf(310)->text().toStdString();
    EXPECT_EQ(d.FieldOf(307)->text().toStdString(), "Ann <ann@example.org>");
    EXPECT_TRUE(d.CheckOf(313)->isChecked());
    EXPECT_EQ(d.TemplateBox()->currentText().toStdString(), "Reply");
    d.accept();
  });
  // The dialog shows the From value as the addressee, check 313 set and the Reply template chosen.
  w->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(subjectShown, "RE: Plans");  // not "Re: RE: Plans"
  compose::ui::BaseMessageForm* form = w->Form();
  ASSERT_TRUE(form->Writing());
  EXPECT_EQ(form->Button(compose::MC_REPLY)->text().toStdString(), "&Send");
  // The template's "wrote:" line comes first, each body line quoted with '>', and the signature
  // after "-- " is not quoted.
  EXPECT_EQ(form->ReplyPane()->Text(), "Ann <ann@example.org> wrote:\n>Shall we meet?\n\nRegards");
  EXPECT_EQ(w->windowTitle().toStdString(), "RE: Plans - Ann <ann@example.org> [30E70001.RCV]");
  // In-Reply-To carries the received Message-ID.
  EXPECT_EQ(Field(*form->WrittenMessage(), "In-Reply-To"), "<p1@x>");
  // The reply pane is what goes out: a line typed into it is sent.
  form->ReplyPane()->moveCursor(QTextCursor::Start);
  form->ReplyPane()->insertPlainText("Yes.\n");

  // The same command now sends, since the button reads "&Send" while writing.
  w->OnCommand(compose::MC_REPLY);
  std::vector<std::string> sent = OutboxFiles();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(service->Sender()->Queued(), 1u);
  store::MailMessage stored = store::MailMessage::FromFile(dir / ("mail/" + sent[0]));
  EXPECT_EQ(stored.body, "Yes.\nAnn <ann@example.org> wrote:\n>Shall we meet?\n\nRegards");
  EXPECT_EQ(Field(stored, "To"), "Ann <ann@example.org>");
  EXPECT_EQ(Field(stored, "Subject"), "RE: Plans");
  // The replied status is on the entry in memory and also in the index saved to disk.
  EXPECT_EQ(store::FindMailEntry(*inbox->List(), "30E70001.RCV")->status(), 'R');
  EXPECT_EQ(store::FindMailEntry(*store::LoadMailList(dir / "mail/ostr.ndx"), "30E70001.RCV")->status(), 'R');
  // Stay after replying (the default): back to reading, the draft's work file gone.
  EXPECT_FALSE(form->Writing());
  EXPECT_EQ(form->Button(compose::MC_REPLY)->text().toStdString(), "&Reply");
  EXPECT_FALSE(std::filesystem::exists(form->WorkFile()));
}

TEST_F(CompositionTest, StayAfterReplyOffClosesTheWindowAndHeaderInEditorOffSendsTheDialogsHeader) {
  // Both settings at 0: the window closes after sending, and the reply pane holds only the body
  // while the header comes from the dialog.
  CurrentSettings().stayAfterReply = 0;
  CurrentSettings().headerInEditorNow = 0;
  QPointer<MessageWin> w = OpenReceived(Received("From: ann@example.org\nSubject: Plans\n", "Body.\n"));
  ASSERT_TRUE(w);
  OnHeaderDialog([](EditHeaderForm& d) {
    d.FieldOf(308)->setText("boss@example.org");
    d.FieldOf(310)->setText("Our plans");
    d.accept();
  });
  w->OnCommand(compose::MC_REPLY);
  // The pane holds the body alone; the header is the dialog's.
  EXPECT_EQ(w->Form()->ReplyPane()->Text().substr(0, 5), "ann@e");
  EXPECT_EQ(w->Form()->ReplyPane()->Text().find("Subject:"), std::string::npos);
  w->Form()->ReplyPane()->appendPlainText("Fine.");
  w->OnCommand(compose::MC_REPLY);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !w || !w->isVisible(); }));
  std::vector<std::string> sent = OutboxFiles();
  ASSERT_EQ(sent.size(), 1u);
  store::MailMessage stored = store::MailMessage::FromFile(dir / ("mail/" + sent[0]));
  EXPECT_EQ(Field(stored, "Subject"), "Our plans");
  EXPECT_EQ(Field(stored, "Cc"), "boss@example.org");
  EXPECT_NE(stored.body.find("Fine."), std::string::npos);
  // The streamed title is only evaluated when the check fails, so front() is never reached on an
  // empty list.
  EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().title;  // nothing asked on closing
}

// Reply-to differs from From, so the address selection dialog comes first. With 1521 checked and
// 1518 clicked, To gets the From address and Cc the Reply-to one; the header dialog is then
// cancelled, so writing never starts.
TEST_F(CompositionTest, DifferentReplyAndFromAddressesAreChosenWithACarbonCopy) {
  MessageWin* w = OpenReceived(
      Received("From: ann@example.org\nReply-to: list@example.org\nSubject: Plans\n", "Body.\n"));
  ASSERT_NE(w, nullptr);
  WhenModalTitled("Reply-To/From Address Selection", [](QDialog* d) {
    EXPECT_EQ(d->findChild<QPushButton*>("1517")->text().toStdString(), "&Reply-to: list@example.org");
    d->findChild<QCheckBox*>("1521")->setChecked(true);
    d->findChild<QPushButton*>("1518")->click();
  });
  std::string to, cc;
  OnHeaderDialog([&](EditHeaderForm& d) {
    to = d.FieldOf(307)->text().toStdString();
    cc = d.FieldOf(308)->text().toStdString();
    d.reject();
  });
  w->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(to, "ann@example.org");
  EXPECT_EQ(cc, "list@example.org");
  EXPECT_FALSE(w->Form()->Writing());  // the header dialog was cancelled
}

TEST_F(CompositionTest, AnAddressFoundOnlyInTheBodyIsQuestionedAndThenAnswered) {
  // With no header dialog before writing, the reply goes straight to the only From found, which is
  // in the body. A box titled "Questionable Reply-to Address" warns about it, yet the draft is
  // still made.
  CurrentSettings().headerEditBefore = 0;
  MessageWin* w = OpenReceived("Subject: Bounced\n\nFrom: carl@example.org\n\nOriginal text.\n");
  ASSERT_NE(w, nullptr);
  w->OnCommand(compose::MC_REPLY);
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes().front().title, "Questionable Reply-to Address");
  ASSERT_TRUE(w->Form()->Writing());
  EXPECT_EQ(Field(*w->Form()->WrittenMessage(), "To"), "carl@example.org");
  // Without the header dialog the subject still says it is a reply.
  EXPECT_EQ(Field(*w->Form()->WrittenMessage(), "Subject"), "Re: Bounced");
}

// A selection of more than 40 characters is quoted alone; one of exactly 40 quotes the whole body.
// The 41-character case yields a single quoted line holding the first 41 characters of the first
// line.
TEST_F(CompositionTest, ASelectionLongerThanFortyCharactersIsQuotedInsteadOfTheBody) {
  CurrentSettings().headerEditBefore = 0;
  const std::string body = "first line of the message that is long enough to select\nsecond line\n";
  MessageWin* w = OpenReceived(Received("From: ann@example.org\nSubject: S\n", body));
  ASSERT_NE(w, nullptr);
  const int bodyStart = int(w->Form()->MessagePane()->Text().find("first"));
  struct Case {
    int length;
    std::string quoted;
  } cases[] = {{41, ">" + body.substr(0, 41) + "\n"}, {40, ">first line of the message that is long enough to select\n>second line\n"}};
  for (const Case& c : cases) {
    QTextCursor selection = w->Form()->MessagePane()->textCursor();
    selection.setPosition(bodyStart);
    selection.setPosition(bodyStart + c.length, QTextCursor::KeepAnchor);
    w->Form()->MessagePane()->setTextCursor(selection);
    w->OnCommand(compose::MC_REPLY);
    ASSERT_TRUE(w->Form()->Writing());
    EXPECT_EQ(w->Form()->ReplyPane()->Text(), "ann@example.org wrote:\n" + c.quoted + "Regards") << c.length;
    // Each pass ends by closing the draft with OK to discard, then AfterSend with stayAfterReply
    // set, so the window is back to reading for the next case.
    dialogs.Answer(kit::MBID_OK);  // discard the unchanged draft
    w->Form()->ReplyPane()->SetModified(true);
    ASSERT_TRUE(w->Form()->MayClose());
    w->Form()->Closing();
    // Back to reading for the next case, as after a send.
    CurrentSettings().stayAfterReply = 1;
    w->Form()->AfterSend();
  }
}

TEST_F(CompositionTest, AForwardKeepsTheSubjectAndCarriesTheWholeMessage) {
  // A 250-character line shows up in the forward as 198 characters, a newline, then the remaining
  // 52, so nothing is lost.
  const std::string longLine(250, 'x');
  MessageWin* w = OpenReceived(Received("From: ann@example.org\nSubject: Plans\n", longLine + "\n-- \nAnn\n"));
  ASSERT_NE(w, nullptr);
  OnHeaderDialog([](EditHeaderForm& d) {
    // For a forward the subject is kept as it is, the addressee is empty and the Forward template
    // is chosen.
    EXPECT_EQ(d.FieldOf(310)->text().toStdString(), "Plans");
    EXPECT_TRUE(d.FieldOf(307)->text().isEmpty());
    EXPECT_EQ(d.TemplateBox()->currentText().toStdString(), "Forward");
    d.FieldOf(307)->setText("bob@example.org");
    d.accept();
  });
  w->OnCommand(compose::MC_FORWARD);
  ASSERT_TRUE(w->Form()->Writing());
  store::MailMessage& draft = *w->Form()->WrittenMessage();
  EXPECT_EQ(Field(draft, "Subject"), "Plans");
  EXPECT_EQ(Field(draft, "To"), "bob@example.org");
  // Nothing of the long line is lost, and the signature goes along.
  EXPECT_NE(draft.body.find(longLine.substr(0, 198) + "\n" + longLine.substr(198) + "\n"), std::string::npos)
      << draft.body;
  EXPECT_NE(draft.body.find("-- \nAnn\n"), std::string::npos);
  EXPECT_FALSE(w->PreparedMenu("~Message")->actions().isEmpty());
  // While a forward is being written, forwarding again is disabled, though the message menu still
  // has items.
  EXPECT_FALSE(w->MenuItem(compose::MC_FORWARD)->isEnabled());  // no forward of a forward being written
}

// Forwarded as an attachment, the message goes along as its file holds it (still encoded, so the
// recipient gets what was sent) in place of its quoted text, past reformatting, and the choice is
// offered again for the next forward.
TEST_F(CompositionTest, AMessageForwardedAsAnAttachmentGoesAlongAsItCame) {
  // Reformatting is on to show the attachment passes through it untouched; the body is base64
  // encoded.
  CurrentSettings().reformatOutgoing = 1;
  const std::string original =
      Received("From: ann@example.org\nSubject: Plans\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
               "Content-Transfer-Encoding: base64\n",
               "SGFsbG8gWm/Dqywgd2llIGdlaHQncz8=\n");
  MessageWin* w = OpenReceived(original);
  ASSERT_NE(w, nullptr);
  OnHeaderDialog([](EditHeaderForm& d) {
    // The "forwardWhole" check box starts off; checked, the reply pane gets only the Forward
    // template's text and no quoted body.
    QCheckBox* whole = d.findChild<QCheckBox*>("forwardWhole");
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->isChecked());
    EXPECT_EQ(whole->text().toStdString(), "Forward as &attachment (the message as it came)");
    whole->setChecked(true);
    d.FieldOf(307)->setText("bob@example.org");
    SavePicture(&d, "edit-header-form-forward.png");
    d.accept();
  });
  w->OnCommand(compose::MC_FORWARD);
  ASSERT_TRUE(w->Form()->Writing());
  const std::string written = w->Form()->ReplyPane()->Text();
  EXPECT_EQ(written.rfind("----- Forwarded message -----", 0), 0u) << written;
  EXPECT_EQ(written.find("Hallo"), std::string::npos) << written;  // not quoted as well

  w->OnCommand(compose::MC_REPLY);
  std::vector<std::string> sent = OutboxFiles();
  ASSERT_EQ(sent.size(), 1u);
  store::MailMessage stored = store::MailMessage::FromFile(dir / ("mail/" + sent[0]));
  std::vector<editor::AttachmentBlock> blocks;
  editor::TakeAttachmentBlocks(stored.body, blocks);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].kind, editor::AttachmentBlock::Kind::ForwardedMessage);
  // After sending, the stored body holds exactly one attachment block, a forwarded message whose
  // bytes equal the received text exactly.
  EXPECT_EQ(blocks[0].bytes, original);

  ASSERT_FALSE(w->Form()->Writing());
  OnHeaderDialog([](EditHeaderForm& d) {
    QCheckBox* whole = d.findChild<QCheckBox*>("forwardWhole");
    ASSERT_NE(whole, nullptr);
    // The check box comes back checked for the next forward; unchecked again, the body is quoted
    // in decoded form and no attachment name appears.
    EXPECT_TRUE(whole->isChecked());
    whole->setChecked(false);
    d.FieldOf(307)->setText("bob@example.org");
    d.accept();
  });
  w->OnCommand(compose::MC_FORWARD);
  ASSERT_TRUE(w->Form()->Writing());
  EXPECT_NE(w->Form()->ReplyPane()->Text().find("Hallo Zo"), std::string::npos);  // quoted, decoded
  EXPECT_EQ(w->Form()->ReplyPane()->Text().find("forwarded.eml"), std::string::npos);
}

TEST_F(CompositionTest, WithoutAForwardSectionTheDialogWarnsAndOffersTheFirst) {
  // Rebuild re-reads the rewritten file. Opened for a forward without a Forward section, the
  // dialog picks the first section and warns once.
  dir.Write("ostr.tf", "`Reply`\n$BODY\n`Other`\n$BODY\n");
  templates.Rebuild();
  store::MailMessage message("Subject: s\n", "b\n");
  EditHeaderForm d(nullptr, &message, compose::HeaderMode::Forward);
  EXPECT_EQ(d.TemplateBox()->currentText().toStdString(), "Reply");
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes().front().title, "WARNING: Default FORWARD section not found.");
}

TEST_F(CompositionTest, TheHeaderDialogExpandsAliasesChecksItsFieldsAndOffersThePopupMenu) {
  // One address book line with backslash-separated fields and the alias "ann", plus one group;
  // both are registered so the header dialog can use them.
  dir.Write("ostr.adr", "Ann Example\\ann@example.org\\Y\\ann\n");
  addressing::AddressBook book;
  book.Load("ostr.adr", addressing::ClearFirst::Yes);
  addressing::AddressGroupManager groups;
  groups.Append(std::make_unique<addressing::AddressGroup>("team\\team@example.org\\Y"));
  auto& registry = kit::ObjectRegistry::Instance();
  registry.PutObject(kAddressBookObject, &book);
  registry.PutObject(kGroupManagerObject, &groups);

  EditHeaderForm d(nullptr, nullptr, compose::HeaderMode::NewOrReply);
  d.show();
  QLineEdit* to = d.FieldOf(307);
  to->setFocus();
  to->setText("ann");
  QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
  // Leaving the field by tab expands the alias to its address.
  QApplication::sendEvent(to, &leaving);
  EXPECT_EQ(to->text().toStdString(), "ann@example.org");

  std::unique_ptr<QMenu> menu(d.AddressMenu(d.FieldOf(308)));
  ASSERT_TRUE(menu);
  QStringList items;
  for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->text());
  // Book entries come first, a separator, then groups. Triggering the last item and then the first
  // appends both addresses comma-separated in that order.
  EXPECT_EQ(items, (QStringList{"Ann Example <ann@example.org>", "-", "team: team@example.org"}));
  menu->actions().last()->trigger();
  menu->actions().first()->trigger();
  EXPECT_EQ(d.FieldOf(308)->text().toStdString(), "team@example.org,ann@example.org");

  // "?" appends the addresses picked from the book.
  WhenModalTitled("Address Book Pick List", [](QDialog* pick) {
    static_cast<addressing::ui::PickAddressForm*>(pick)->List()->SelectOnly(0);
    pick->accept();
  });
  // Button 480 opens the pick list; the address picked there lands in field 309.
  d.findChild<QPushButton*>("480")->click();
  EXPECT_EQ(d.FieldOf(309)->text().toStdString(), "ann@example.org");

  // An empty To keeps the dialog open; an empty subject asks, and Cancel stays too.
  to->clear();
  // An empty addressee keeps the dialog open. With an empty subject, Cancel on the warning also
  // keeps it open, and OK lets it accept.
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(dialogs.Boxes().back().title, "Missing Addressee");
  to->setText("ann@example.org");
  dialogs.Answer(kit::MBID_CANCEL);
  d.accept();
  EXPECT_EQ(dialogs.Boxes().back().title, "WARNING: Empty Subject Line");
  EXPECT_TRUE(d.isVisible());
  dialogs.Answer(kit::MBID_OK);
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);

  // No address book file: no popup menu.
  std::filesystem::remove(dir / "ostr.adr");
  // With ostr.adr removed, no menu is built.
  EXPECT_EQ(d.AddressMenu(to), nullptr);
}

TEST_F(CompositionTest, ANewMessageIsWrittenAutoSavedAndSentFromTheInbox) {
  OnHeaderDialog([](EditHeaderForm& d) {
    d.FieldOf(307)->setText("bob@example.org");
    // A pasted CR LF in the subject must not become a header line; the title shows two spaces
    // where the line break was.
    d.FieldOf(310)->setText("Hello\r\nBcc: eve@example.org");  // a pasted line break
    d.accept();
  });
  auto* w = static_cast<MessageWin*>(inbox->NewMessage());
  ASSERT_NE(w, nullptr);
  compose::ui::BaseMessageForm* form = w->Form();
  EXPECT_EQ(w->windowTitle().toStdString(), "Hello  Bcc: eve@example.org - bob@example.org [New]");
  // The first writing window gets work file number 1.
  EXPECT_EQ(form->WorkFile(), "mail/Mes1.b$$");
  form->ReplyPane()->moveCursor(QTextCursor::End);
  form->ReplyPane()->insertPlainText("A new message.\n");
  // With the header outside the editor the work file is the header, a blank line, then the pane.
  form->AutoSave();
  // The pane holds the body alone (by default), so the header goes before it in the work file.
  EXPECT_EQ(dir.Read("mail/Mes1.b$$"), form->WrittenMessage()->header + "\n" + form->ReplyPane()->Text());
  // With the header in the editor the pane is the whole message, and the work file holds it as is.
  CurrentSettings().headerInEditorNow = 1;
  // ResetReplyText rebuilds the pane with headerInEditorNow on, so it now holds the whole message,
  // starting at "From:", with still no Bcc line.
  form->ResetReplyText();
  form->ReplyPane()->moveCursor(QTextCursor::End);
  form->ReplyPane()->insertPlainText("A new message.\n");
  form->AutoSave();
  EXPECT_EQ(dir.Read("mail/Mes1.b$$"), form->ReplyPane()->Text());
  EXPECT_EQ(form->ReplyPane()->Text().substr(0, 5), "From:");
  EXPECT_EQ(dir.Read("mail/Mes1.b$$").find("\nBcc:"), std::string::npos);

  // Sending from a new message closes its window, leaves one outbox file without a Bcc header, and
  // deletes the work file.
  w->OnCommand(compose::MC_REPLY);
  EXPECT_TRUE(ProcessEventsUntil([&] { return inbox->OpenWindows().empty(); }));
  ASSERT_EQ(OutboxFiles().size(), 1u);
  store::MailMessage stored = store::MailMessage::FromFile(dir / ("mail/" + OutboxFiles()[0]));
  EXPECT_EQ(Field(stored, "To"), "bob@example.org");
  EXPECT_EQ(stored.header.find("\nBcc:"), std::string::npos);
  EXPECT_NE(stored.body.find("A new message."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
}

TEST_F(CompositionTest, ClosingAsksOnlyAboutChangesAndDeletesTheWorkFile) {
  QPointer<MessageWin> w = NewMessageTo("bob@example.org");
  ASSERT_TRUE(w);
  w->Form()->AutoSave();
  ASSERT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
  w->Form()->ReplyPane()->insertPlainText("typed");
  // Cancel on "Changes Not Saved" keeps both the window and its work file. Once the pane is
  // unmodified, closing asks nothing and deletes the work file.
  dialogs.Answer(kit::MBID_CANCEL);
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(dialogs.Boxes().back().title, "Changes Not Saved");
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
  w->Form()->ReplyPane()->SetModified(false);
  std::size_t asked = dialogs.Boxes().size();
  w->close();
  EXPECT_EQ(dialogs.Boxes().size(), asked);
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
}

TEST_F(CompositionTest, AMessageBegunUnderAnotherUserIsNotSentFromThisOne) {
  QPointer<MessageWin> w = NewMessageTo("bob@example.org");
  ASSERT_TRUE(w);
  w->Form()->ReplyPane()->insertPlainText("Written by the first user.");
  // The writer kept the window when the views closed theirs for a log-out.
  dialogs.Answer(kit::MBID_CANCEL);
  inbox->CloseAllWindows();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(inbox->OpenWindows().size(), 1u);
  // With the user directory changed, the send is refused with "Message Not Stored": no outbox
  // file, and the window is still writing. "mail" is restored before teardown closes the window.
  SetField(CurrentSettings().userDirectory, "joe");
  w->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(dialogs.Boxes().back().title, "Message Not Stored");
  EXPECT_TRUE(OutboxFiles().empty());
  EXPECT_TRUE(w->Form()->Writing());
  SetField(CurrentSettings().userDirectory, "mail");
}

TEST_F(CompositionTest, AFailedAutoSaveSaysSoOnceAndTriesAgain) {
  auto* w = NewMessageTo("bob@example.org");
  ASSERT_NE(w, nullptr);
  // The mail directory is gone (a removed disk, say): nothing can be saved there.
  std::filesystem::rename(dir / "mail", dir / "elsewhere");
  w->Form()->AutoSave();
  w->Form()->AutoSave();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes().front().title, "Draft Not Saved");
  std::filesystem::rename(dir / "elsewhere", dir / "mail");
  w->Form()->AutoSave();
  EXPECT_TRUE(std::filesystem::exists(dir / "mail/Mes1.b$$"));
  // After a save that worked, the next failure is told again.
  std::filesystem::rename(dir / "mail", dir / "elsewhere");
  w->Form()->AutoSave();
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
  std::filesystem::rename(dir / "elsewhere", dir / "mail");
}

TEST_F(CompositionTest, OpenWindowsNeverShareAWorkFile) {
  WriteList("ostr.ndx", {{"30E70001.RCV", Received("From: a@x\nSubject: one\n", "1\n")},
                         {"30E70002.RCV", Received("From: b@x\nSubject: two\n", "2\n")},
                         {"30E70003.RCV", Received("From: c@x\nSubject: three\n", "3\n")}});
  // Without a header dialog, each reply starts writing at once and gets the lowest free work file
  // number: 1, then 2.
  CurrentSettings().headerEditBefore = 0;
  MessageWin* first = Open(*inbox, "30E70001.RCV");
  QPointer<MessageWin> second = Open(*inbox, "30E70002.RCV");
  ASSERT_TRUE(first && second);
  first->OnCommand(compose::MC_REPLY);
  second->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(first->Form()->WorkFile(), "mail/Mes1.b$$");
  EXPECT_EQ(second->Form()->WorkFile(), "mail/Mes2.b$$");
  // The first window goes; a window opened now takes its number, not the second one's.
  first->Form()->ReplyPane()->SetModified(false);
  first->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return inbox->OpenWindows().size() == 1; }));
  MessageWin* third = Open(*inbox, "30E70003.RCV");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->PositionKey(), "InBox1");
  third->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(third->Form()->WorkFile(), "mail/Mes1.b$$");
  // Outgoing-message windows of two views, both number 1, each get a file of their own.
  WriteList("ostr.out", {{"30E70009.OUT", "To: x@y\nSubject: out\n\nbody\n"}});
  MessageWin* out = Open(*outbox, "30E70009.OUT");
  WriteList("folder.ndx", {{"30E7000A.OUT", "To: x@y\nSubject: filed\n\nbody\n"}});
  // An outbox window and a folder window are both number 1 under different keys (OutBox1 and
  // InBox1). Revising each takes an accepted header dialog and Yes to the prompt, and they still
  // get distinct files, Out1 and Out2.
  ui::OutBoxForm folder(nullptr, dir / "mail/folder.ndx", ui::OutBoxForm::kFolder);
  MessageWin* filed = Open(folder, "30E7000A.OUT");
  ASSERT_TRUE(out && filed);
  EXPECT_EQ(out->PositionKey(), "OutBox1");
  EXPECT_EQ(filed->PositionKey(), "InBox1");
  for (MessageWin* revised : {out, filed}) {
    OnHeaderDialog([](EditHeaderForm& d) { d.accept(); });
    dialogs.Answer(kit::MBID_YES);
    revised->OnCommand(compose::MC_REPLY);
    ASSERT_TRUE(revised->Form()->Writing());
  }
  EXPECT_EQ(out->Form()->WorkFile(), "mail/Out1.b$$");
  EXPECT_EQ(filed->Form()->WorkFile(), "mail/Out2.b$$");
  // Gives up the revised folder message when teardown closes it.
  dialogs.Answer(kit::MBID_OK);  // the revised folder message is given up
}

TEST_F(CompositionTest, AnUneditedOutboxMessageIsSentAgainFromItsOwnFile) {
  WriteList("ostr.out", {{"30E70009.OUT", "From: me@example.org\nTo: x@y\nSubject: out\n\nbody\n"}});
  outbox->ReloadList();
  MessageWin* w = Open(*outbox, "30E70009.OUT");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Form()->Button(compose::MC_REPLY)->text().toStdString(), "&Send");
  // The "Send Message" box is answered No, and the message is still queued from its own file, with
  // no new outbox file.
  dialogs.Answer(kit::MBID_NO);
  w->OnCommand(compose::MC_REPLY);
  EXPECT_EQ(dialogs.Boxes().front().title, "Send Message");
  EXPECT_EQ(OutboxFiles(), (std::vector<std::string>{"30E70009.OUT"}));
  ASSERT_EQ(service->Sender()->Queued(), 1u);
  // The queued message is that file: queueing it again is refused as a duplicate.
  EXPECT_EQ(service->Sender()->Enqueue(dir / "mail/30E70009.OUT", true, "30E70009.OUT", work::SendThread::Release::No), 1);

  // Revised through the header dialog it becomes a new outbox message, which replaces the unsent
  // version it came from (else that would go out too with the next queueing of unsent mail).
  WriteList("ostr.out", {{"30E70009.OUT", "From: me@example.org\nTo: x@y\nSubject: out\n\nbody\n"},
                         {"30E70008.OUT", "From: me@example.org\nTo: x@y\nSubject: old\n\nbody\n"}});
  outbox->ReloadList();
  // 30E70008 is marked sent and saved, so only 30E70009 counts as unsent when both are revised.
  store::MarkSent(*store::FindMailEntry(*outbox->List(), "30E70008.OUT"));
  store::SaveMailList(*outbox->List());
  for (const char* name : {"30E70009.OUT", "30E70008.OUT"}) {
    QPointer<MessageWin> revising = Open(*outbox, name);
    ASSERT_TRUE(revising);
    OnHeaderDialog([](EditHeaderForm& d) {
      d.FieldOf(310)->setText("revised");
      d.accept();
    });
    dialogs.Answer(kit::MBID_YES);
    revising->OnCommand(compose::MC_REPLY);
    ASSERT_TRUE(revising->Form()->Writing());
    revising->OnCommand(compose::MC_REPLY);
    // The replaced message's window has nothing left to show; the other goes back to reading.
    if (std::string(name) == "30E70009.OUT")
      EXPECT_TRUE(ProcessEventsUntil([&] { return !revising || !revising->isVisible(); }));
    else
      EXPECT_FALSE(revising->Form()->Writing());
  }
  // Three files: the sent 30E70008 plus one new file per revision, each with the subject
  // "revised".
  std::vector<std::string> files = OutboxFiles();
  // The unsent one is replaced; the one sent before stays as the record of what went.
  EXPECT_EQ(std::count(files.begin(), files.end(), "30E70009.OUT"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/30E70009.OUT"));
  EXPECT_EQ(std::count(files.begin(), files.end(), "30E70008.OUT"), 1);
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& f : files)
    if (f != "30E70008.OUT") {
      store::MailMessage stored = store::MailMessage::FromFile(dir / ("mail/" + f));
      EXPECT_EQ(Field(stored, "Subject"), "revised");
    }
}

TEST_F(CompositionTest, TheExternalEditorsTextComesBackWhenItEnds) {
  // An "editor" that appends a line to the file it is given, as a person would.
  dir.Write("editor.sh", "#!/bin/sh\necho 'edited outside' >> \"$1\"\n");
  std::filesystem::permissions(dir / "editor.sh", std::filesystem::perms::owner_all);
  SetField(CurrentSettings().externalEditor, dir / "editor.sh");
  CurrentSettings().headerEditBefore = 0;
  MessageWin* w = OpenReceived(Received("From: ann@example.org\nSubject: S\n", "Body.\n"));
  ASSERT_NE(w, nullptr);
  w->OnCommand(compose::MC_REPLY);
  ASSERT_TRUE(w->Form()->Writing());
  // While the editor runs the window is hidden. When the script ends the window returns with the
  // appended line, the pane is marked modified, and the draft is saved at once as header, blank
  // line and text.
  w->OnCommand(compose::MC_EDIT_EXTERNALLY);
  EXPECT_TRUE(w->Form()->EditingExternally());
  EXPECT_FALSE(w->isVisible());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !w->Form()->EditingExternally(); }, 10000));
  EXPECT_TRUE(w->isVisible());
  std::string text = w->Form()->ReplyPane()->Text();
  EXPECT_NE(text.find("edited outside\n"), std::string::npos) << text;
  EXPECT_TRUE(w->Form()->ReplyPane()->Modified());
  // Saved as the draft at once.
  EXPECT_EQ(dir.Read(w->Form()->WorkFile()), w->Form()->WrittenMessage()->header + "\n" + text);

  // With no editor named and none in the environment, only the alarm sounds.
  SetField(CurrentSettings().externalEditor, "");
  // With no configured editor and neither variable set, only an alarm sounds. The unsetenv calls
  // persist for the rest of this process.
  unsetenv("VISUAL");
  unsetenv("EDITOR");
  w->OnCommand(compose::MC_EDIT_EXTERNALLY);
  EXPECT_FALSE(w->Form()->EditingExternally());
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
}

// Not checks: pictures of the writing form and the two dialogs for anyone without a display
// (build/test/tests/shell/ui/*.png).
TEST_F(CompositionTest, ScreenshotsOfWriting) {
  auto save = SavePicture;
  // The split reply editor is on and the window is sized 760 by 520 so the pictures show a fixed
  // layout.
  CurrentSettings().splitReplyEditor = 1;
  MessageWin* w = OpenReceived(Received("From: Ann Example <ann@example.org>\nReply-to: team@example.org\n"
                                        "Subject: Minutes of Tuesday\n",
                                        "Hello,\n\nhere are the minutes of Tuesday's meeting.\n\nAnn\n"));
  ASSERT_NE(w, nullptr);
  w->resize(760, 520);
  WhenModalTitled("Reply-To/From Address Selection", [&](QDialog* d) {
    save(d, "reply-address-form.png");
    d->findChild<QPushButton*>("1518")->click();
  });
  OnHeaderDialog([&](EditHeaderForm& d) {
    save(&d, "edit-header-form.png");
    d.accept();
  });
  w->OnCommand(compose::MC_REPLY);
  w->Form()->ReplyPane()->moveCursor(QTextCursor::Start);
  w->Form()->ReplyPane()->insertPlainText("Thank you, Ann.\n\n");
  save(w, "writing-message-form.png");
  // Cleared so teardown closes the window without asking about the typed line.
  w->Form()->ReplyPane()->SetModified(false);
}

}  // namespace
