// End to end through the windows: the servers are set up in the settings notebook by typing into its
// fields, mail is fetched from a private Dovecot with "Check for new messages" and an outbox message
// leaves through Postfix's smtp-sink, both started here on 127.0.0.1 high ports.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compose/MessageCommands.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "editor/ui/MleWindow.h"
#include "dialogs/ui/SettingsForm.h"
#include "dialogs/ui/SettingsPage.h"
#include "kit/AtomicFile.h"
#include "kit/ui/CellBox.h"
#include "net/Service.h"
#include "shell/Commands.h"
#include "shell/ProgramProfile.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/OutBoxForm.h"
#include "store/MailList.h"
#include "store/MailMessage.h"
#include "store/MessageFileName.h"
#include "store/IndexLine.h"
#include "support/LoopbackOptions.h"
#include "support/DovecotServer.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/SampleMessage.h"
#include "support/ScriptedDialogs.h"
#include "support/SkipOrFail.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

using namespace shell;
using namespace std::chrono_literals;
using dialogs::ui::Control;
using testing_support::DovecotServer;
using testing_support::ProcessEventsUntil;
using testing_support::SampleMessage;
using testing_support::ScriptedDialogs;
using testing_support::SmtpSink;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

// Replaces a field's text key by key, as a person would type it (the field's limit applies).
void Type(QLineEdit* field, const std::string& text) {
  ASSERT_NE(field, nullptr);
  field->clear();
  for (char c : text) {
    const QString character(QChar::fromLatin1(c));
    const int key = character.toUpper().at(0).unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
  }
  ASSERT_EQ(field->text().toStdString(), text);
}

template <class T>
T* Field(dialogs::ui::SettingsNotebook& nb, int page, int id) {
  T* control = Control<T>(nb.Page(page), id);
  EXPECT_NE(control, nullptr) << "control " << id << " on page " << page;
  return control;
}

std::vector<std::string> ReceivedTexts(const std::filesystem::path& directory) {
  std::vector<std::string> texts;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    if (e.path().extension() == ".RCV") {
      std::string text;
      kit::ReadWholeFile(e.path().string(), text);
      texts.push_back(text);
    }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The send thread's options for the sink: its port stands in for the SMTP service's.
work::SendThread::Options SendingTo(const SmtpSink& smtp) {
  work::SendThread::Options sending;
  sending.smtp = testing_support::OptionsForPort(smtp.Port(), 20s);
  return sending;
}

// A message stored in the outbox as a composed one is, then sent with the view's "~Resend".
void ResendFromOutbox(ui::MailWin& window, const std::string& mailDirectory, const std::string& text) {
  std::string name;
  ASSERT_EQ(store::UniqueMessageName(name, mailDirectory, "OUT"), 0);
  ASSERT_EQ(kit::WriteFileAtomically(name, text), 0);
  auto outbox = store::LoadMailList(OutboxIndexPath(CurrentSettings()));
  ASSERT_TRUE(outbox);
  ASSERT_NE(store::AppendMailEntry(*outbox, store::MailMessage::FromText(text), name), nullptr);
  window.Outbox()->ReloadList();
  ASSERT_EQ(window.Outbox()->RowCount(), 1);
  window.Outbox()->Box()->SelectRows({0});
  static_cast<ui::BaseMainForm*>(window.Outbox())->OnCommand(1002);  // "~Resend"
}

class RealServersWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
    automaticWork = true;
    setenv("HOSTNAME", "client.test", 1);
  }

  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
};

TEST_F(RealServersWindowTest, ServersSetUpInTheNotebookFetchAndSendMail) {
  DovecotServer pop3;
  if (!pop3.Start()) SKIP_OR_FAIL(pop3.Problem());
  SmtpSink smtp;
  if (!smtp.Start()) SKIP_OR_FAIL(smtp.Problem());
  const std::vector<std::string> messages{SampleMessage(1, 900), SampleMessage(2, 70 * 1024), SampleMessage(3, 300)};
  pop3.Fill(messages);

  // An existing profile that reads mail locally and delivers through a POP3 server: every setting the
  // test needs differs from it and must come from the notebook. Nothing is checked on its own.
  UserSettings profile = UserSettings::Defaults();
  profile.readVia = 0;
  profile.deliverVia = 1;
  profile.removeFromServer = 0;
  profile.autoCheck = 0;
  SetField(profile.popHost, "pop.old.test");  // with no server at all a log-in would be asked for
  SetField(profile.smtpHost, "smtp.old.test");
  ASSERT_TRUE(SaveSettings(profile, "mail.cfg"));
  // The only ports the program cannot be told from its settings: POP3 from the command line, SMTP
  // from the send thread's service look-up.
  CurrentOptions().popPort = pop3.Port();

  ProgramProfile programProfile("OSTRC.INI");
  ui::MailWin window(programProfile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Service().StartSending(SendingTo(smtp));

  // Settings > Network configuration, typed in and saved by closing the notebook.
  window.Menu()->Item(CMD_SETTINGS_NETWORK)->trigger();
  dialogs::ui::SettingsNotebook* nb = window.SettingsWindow();
  ASSERT_NE(nb, nullptr);
  ASSERT_EQ(nb->CurrentPage(), 0);
  Field<QRadioButton>(*nb, 0, 2083)->click();  // Read Mail via "Pop 3"
  Field<QRadioButton>(*nb, 0, 2085)->click();  // Deliver via "SMTP"
  Type(Field<QLineEdit>(*nb, 0, 2084), "127.0.0.1");
  Type(Field<QLineEdit>(*nb, 0, 2080), DovecotServer::kUser);
  Type(Field<QLineEdit>(*nb, 0, 2081), DovecotServer::kPassword);
  Type(Field<QLineEdit>(*nb, 0, 2076), "127.0.0.1");
  Type(Field<QLineEdit>(*nb, 0, 2073), "ann@home.test");
  nb->TurnToPage(1);
  Field<QCheckBox>(*nb, 1, 3023)->click();  // "Remove messages from server after they are fetched"
  nb->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  UserSettings stored = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(stored, "mail.cfg"), 98);
  EXPECT_EQ(int(stored.readVia), 1);
  EXPECT_EQ(int(stored.deliverVia), 0);
  EXPECT_EQ(int(stored.removeFromServer), 1);
  EXPECT_EQ(FieldText(stored.popHost), "127.0.0.1");

  // "Check for new messa~ges": every message arrives, byte for byte, and leaves the server.
  window.Menu()->Item(CMD_CHECK_MAIL)->trigger();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 3; }, 30000)) << pop3.LogText();
  std::vector<std::string> subjects;
  for (int row = 0; row < 3; ++row) subjects.emplace_back(window.Inbox()->EntryAt(row)->subject());
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"message 1", "message 2", "message 3"}));
  std::vector<std::string> expected = messages;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ReceivedTexts(dir / "mail"), expected);
  // Dovecot expunges at the end of the session, which may come after the rows.
  EXPECT_TRUE(ProcessEventsUntil([&] { return pop3.StoredCount() == 0; }, 30000)) << pop3.StoredCount();

  const std::string text = "From: ann@home.test\nTo: bob@x.test\nSubject: going out\n\nhello bob\n.a point first\n";
  ResendFromOutbox(window, dir / "mail/", text);
  ASSERT_FALSE(HasFatalFailure());
  auto sent = [&] {
    const store::MailEntry* e = window.Outbox()->EntryAt(0);
    return e && e->status() == 'S';
  };
  ASSERT_TRUE(ProcessEventsUntil(sent, 30000));
  const std::vector<std::string> arrived = smtp.Transactions();
  ASSERT_EQ(arrived.size(), 1u);
  // The envelope comes as smtp-sink's "X-" lines, then the message as it arrived, unstuffed again.
  std::string transaction = arrived[0];
  std::erase(transaction, '\r');
  EXPECT_NE(transaction.find("X-Mail-Args: <ann@home.test>\n"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("X-Rcpt-Args: <bob@x.test>\n"), std::string::npos) << transaction;
  EXPECT_EQ(transaction.find("X-Rcpt-Args:"), transaction.rfind("X-Rcpt-Args:")) << "one recipient only";
  EXPECT_NE(transaction.find("\nSubject: going out\n"), std::string::npos) << transaction;
  const std::size_t body = transaction.find("\n\n");
  ASSERT_NE(body, std::string::npos);
  // The body as written; what smtp-sink's dump puts after it is its own (the exact wire form, with
  // the final line end shared with the terminating point, is checked by the send thread's tests).
  EXPECT_TRUE(transaction.substr(body + 2).starts_with("hello bob\n.a point first\n")) << transaction;
  EXPECT_EQ(window.Outbox()->UnsentCount(), 0);
  EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().title;
}

// The same through a protected connection: POP3 with STLS and SMTP submission with STARTTLS and a
// log-in, all chosen in the notebook, against a Dovecot whose certificate no authority signed. The
// first check asks whether to trust it; Yes fetches the mail at once and the main window keeps the
// certificate in the profile, so that the send through the same host asks nothing.
TEST_F(RealServersWindowTest, ProtectedServersSetUpInTheNotebookFetchAndSendMail) {
  testing_support::TestCertificates certificates;
  if (!certificates.Make()) SKIP_OR_FAIL(certificates.Problem());
  SmtpSink sink;
  if (!sink.Start()) SKIP_OR_FAIL(sink.Problem());
  DovecotServer server;
  if (!server.Start({certificates.StrangerCertificate(), certificates.StrangerKey(), sink.Port()}))
    SKIP_OR_FAIL(server.Problem());
  const std::string fingerprint = certificates.Fingerprint(certificates.StrangerCertificate());
  const std::vector<std::string> messages{SampleMessage(1, 900), SampleMessage(2, 40 * 1024)};
  server.Fill(messages);

  UserSettings profile = UserSettings::Defaults();
  profile.readVia = 0;
  profile.deliverVia = 1;
  profile.removeFromServer = 0;
  profile.autoCheck = 0;
  SetField(profile.popHost, "pop.old.test");
  SetField(profile.smtpHost, "smtp.old.test");
  ASSERT_TRUE(SaveSettings(profile, "mail.cfg"));
  CurrentOptions().popPort = server.Port();

  ProgramProfile programProfile("OSTRC.INI");
  ui::MailWin window(programProfile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  work::SendThread::Options sending;
  sending.smtp.timeout = 20s;
  window.Service().StartSending(sending);

  window.Menu()->Item(CMD_SETTINGS_NETWORK)->trigger();
  dialogs::ui::SettingsNotebook* nb = window.SettingsWindow();
  ASSERT_NE(nb, nullptr);
  using dialogs::ui::SettingsForm;
  Field<QRadioButton>(*nb, 0, 2083)->click();  // Read Mail via "Pop 3"
  Field<QRadioButton>(*nb, 0, 2085)->click();  // Deliver via "SMTP"
  Type(Field<QLineEdit>(*nb, 0, 2084), "127.0.0.1");
  Type(Field<QLineEdit>(*nb, 0, 2080), DovecotServer::kUser);
  Type(Field<QLineEdit>(*nb, 0, 2081), DovecotServer::kPassword);
  Type(Field<QLineEdit>(*nb, 0, 2076), "127.0.0.1");
  Type(Field<QLineEdit>(*nb, 0, 2073), "ann@home.test");
  Field<QComboBox>(*nb, 0, SettingsForm::kPopSecurity)->setCurrentIndex(ConnectionSettings::kStartTls);
  Field<QComboBox>(*nb, 0, SettingsForm::kSmtpSecurity)->setCurrentIndex(ConnectionSettings::kStartTls);
  Type(Field<QLineEdit>(*nb, 0, SettingsForm::kSmtpPort), std::to_string(server.SubmissionPort()));
  Type(Field<QLineEdit>(*nb, 0, SettingsForm::kSmtpUser), DovecotServer::kUser);
  Type(Field<QLineEdit>(*nb, 0, SettingsForm::kSmtpPassword), DovecotServer::kPassword);
  nb->TurnToPage(1);
  Field<QCheckBox>(*nb, 1, 3023)->click();  // "Remove messages from server after they are fetched"
  nb->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.SettingsWindow() == nullptr; }));
  UserSettings stored = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(stored, "mail.cfg"), 98);
  EXPECT_EQ(int(stored.connection.popSecurity), ConnectionSettings::kStartTls);
  EXPECT_EQ(int(stored.connection.smtpSecurity), ConnectionSettings::kStartTls);
  EXPECT_EQ(stored.connection.smtpPort, server.SubmissionPort());
  EXPECT_EQ(stored.connection.smtpUser, DovecotServer::kUser);
  EXPECT_TRUE(stored.connection.trustedCertificates.empty());

  dialogs.Answer(kit::MBID_YES);
  window.Menu()->Item(CMD_CHECK_MAIL)->trigger();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Inbox()->RowCount() == 2; }, 30000)) << server.LogText();
  std::vector<std::string> expected = messages;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ReceivedTexts(dir / "mail"), expected);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_NE(dialogs.Boxes()[0].text.find(fingerprint), std::string::npos);
  ASSERT_TRUE(ProcessEventsUntil([&] { return CurrentSettings().connection.trustedCertificates.count("127.0.0.1"); }));
  stored = UserSettings::Defaults();
  ASSERT_EQ(LoadSettings(stored, "mail.cfg"), 98);
  EXPECT_EQ(stored.connection.trustedCertificates, (std::map<std::string, std::string>{{"127.0.0.1", fingerprint}}));

  const std::string text = "From: ann@home.test\nTo: bob@x.test\nSubject: going out\n\nhello bob\n";
  ResendFromOutbox(window, dir / "mail/", text);
  ASSERT_FALSE(HasFatalFailure());
  auto sent = [&] {
    const store::MailEntry* e = window.Outbox()->EntryAt(0);
    return e && e->status() == 'S';
  };
  ASSERT_TRUE(ProcessEventsUntil(sent, 30000)) << server.LogText();
  std::vector<std::string> arrived;
  ASSERT_TRUE(ProcessEventsUntil([&] { return !(arrived = sink.Transactions()).empty(); }, 30000));
  ASSERT_EQ(arrived.size(), 1u);
  std::string transaction = arrived[0];
  std::erase(transaction, '\r');
  EXPECT_NE(transaction.find("X-Rcpt-Args: <bob@x.test>"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("\nSubject: going out\n"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("hello bob\n"), std::string::npos) << transaction;
  EXPECT_EQ(dialogs.Boxes().size(), 1u) << dialogs.Boxes().back().text;
}

// A reply written in the message window, from the template with its quote, leaves through a real
// smtp-sink, and the message answered is marked "R" in the inbox.
TEST_F(RealServersWindowTest, AReplyWrittenInTheWindowReachesTheServerAndMarksTheMessageReplied) {
  SmtpSink smtp;
  if (!smtp.Start()) SKIP_OR_FAIL(smtp.Problem());
  UserSettings profile = UserSettings::Defaults();
  profile.readVia = 0;
  profile.deliverVia = 0;
  profile.autoCheck = 0;
  SetField(profile.smtpHost, "127.0.0.1");
  SetField(profile.fromAddress, "me@home.test");
  ASSERT_TRUE(SaveSettings(profile, "mail.cfg"));
  dir.Write("ostr.tf", "`Reply`\n$if NOT NEW\nOn @HEADERDATE:%d %b %Y@ @HEADERINFO:From@ wrote:\n$end\n$BODY\nRegards,\nMe\n");
  const std::string received = "Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: Ann <ann@away.test>\nTo: me@home.test\n"
                               "Subject: Lunch\nMessage-ID: <lunch@away.test>\n\nShall we meet at noon?\n-- \nAnn\n";
  dir.Write("mail/30E70001.RCV", received);
  std::string line, path = dir / "mail/30E70001.RCV";
  store::BuildIndexLine(received, line, path);
  dir.Write("mail/ostr.ndx", line + "\r\n");

  ProgramProfile programProfile("OSTRC.INI");
  ui::MailWin window(programProfile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Service().StartSending(SendingTo(smtp));

  ASSERT_EQ(window.Inbox()->RowCount(), 1);
  window.Inbox()->Box()->SelectOnly(0);
  window.Menu()->Item(CMD_OPEN)->trigger();
  ASSERT_EQ(window.Inbox()->OpenWindows().size(), 1u);
  auto* message = static_cast<compose::ui::MessageWin*>(window.Inbox()->OpenWindows().front());
  testing_support::WhenModalTitled("Message Header", [](QDialog* d) { d->accept(); });
  message->Form()->Button(compose::MC_REPLY)->click();
  ASSERT_TRUE(message->Form()->Writing());
  message->Form()->ReplyPane()->moveCursor(QTextCursor::Start);
  message->Form()->ReplyPane()->insertPlainText("Noon is fine.\n\n");
  message->Form()->Button(compose::MC_REPLY)->click();

  ASSERT_TRUE(ProcessEventsUntil([&] { return smtp.Transactions().size() == 1; }, 30000));
  std::string transaction = smtp.Transactions()[0];
  std::erase(transaction, '\r');
  EXPECT_NE(transaction.find("X-Rcpt-Args: <ann@away.test>\n"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("\nSubject: Re: Lunch\n"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("\nIn-Reply-To: <lunch@away.test>\n"), std::string::npos) << transaction;
  EXPECT_NE(transaction.find("\n\nNoon is fine.\n\nOn 07 Dec 1995 Ann <ann@away.test> wrote:\n"
                             ">Shall we meet at noon?\n\nRegards,\nMe"),
            std::string::npos)
      << transaction;
  EXPECT_EQ(window.Inbox()->EntryAt(0)->status(), 'R');
  EXPECT_TRUE(window.Inbox()->RowTextAt(0).starts_with("`R`A8")) << window.Inbox()->RowTextAt(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Outbox()->RowCount() == 1 && window.Outbox()->UnsentCount() == 0; },
                                 30000));
  EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().title;
}

}  // namespace
