// End to end: the retrieval thread against a private Dovecot and the send thread against Postfix's
// smtp-sink, both started here on 127.0.0.1 high ports.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include "kit/AtomicFile.h"
#include "kit/Clock.h"
#include "kit/Directory.h"
#include "net/Service.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "support/LoopbackOptions.h"
#include "support/DovecotServer.h"
#include "support/RecordingWindow.h"
#include "support/SampleMessage.h"
#include "support/ScriptedDialogs.h"
#include "support/SkipOrFail.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "PostedMessages.h"
#include "work/MailThread.h"
#include "work/SendThread.h"

namespace {

using testing_support::DovecotServer;
using testing_support::RecordingWindow;
using testing_support::SampleMessage;
using testing_support::SmtpSink;
using testing_support::TempDir;
using testing_support::TestCertificates;
using namespace std::chrono_literals;
using work_testing::Texts;

std::vector<std::string> FilesWithExtension(const std::string& dir, const std::string& ext) {
  std::vector<std::string> contents;
  for (const auto& name : kit::ListDirectory(dir))
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
      std::string content;
      kit::ReadWholeFile(dir + "/" + name, content);
      contents.push_back(content);
    }
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST(RealServers, FetchFromDovecotStoresEveryMessageAndEmptiesTheServer) {
  DovecotServer server;
  if (!server.Start()) SKIP_OR_FAIL(server.Problem());
  const std::vector<std::string> messages{SampleMessage(1, 2048), SampleMessage(2, 150 * 1024), SampleMessage(3, 600)};
  server.Fill(messages);

  TempDir dir;
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.readVia = 1;
  s.removeFromServer = 1;
  shell::SetField(s.popHost, "127.0.0.1");
  shell::SetField(s.popUserName, DovecotServer::kUser);
  shell::SetField(s.popPassword, DovecotServer::kPassword);
  shell::automaticWork = true;
  shell::CurrentOptions().userProfileFile = dir / "mail.cfg";
  shell::PublishSettings();
  kit::MakePrivateDirectory(dir / "F001");

  net::Pop3Options pop3;
  pop3.configuredPort = server.Port();
  pop3.fallbackPorts.clear();
  pop3.timeout = 20s;
  kit::VirtualClock clock(1'700'000'000);
  RecordingWindow main, inbox, folders;
  testing_support::ScriptedDialogs dialogs;
  // A filter that copies message 2 into a folder as well as leaving it in the inbox.
  const std::string indexPath = dir / "mail/ostr.ndx";
  auto filters = [&](const std::string& text, const std::string& record, const std::string&) {
    if (text.find("Subject: message 2\r\n") != std::string::npos)
      kit::WriteFileAtomically(dir / "F001/copy.rcv", text);
    return work::MailThread::AppendToInbox(indexPath, record);
  };
  work::MailThread thread(indexPath, {main.Ref(), inbox.Ref(), folders.Ref()},
                          work::MailThread::Options{&clock, pop3, filters, false});
  thread.SetCountdown(-1);
  thread.Polling();

  std::vector<std::string> expected = messages;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesWithExtension(dir / "mail", ".RCV"), expected);
  EXPECT_EQ(dir.Read("F001/copy.rcv"), messages[1]);
  EXPECT_EQ(inbox.Count(), 3u);
  EXPECT_EQ(shell::ReadPopCounter(dir / "mail.cfg"), 0);

  net::Pop3Client check("127.0.0.1", DovecotServer::kUser, DovecotServer::kPassword,
                        net::Pop3Client::PortChoice::ConfiguredFirst, pop3);
  ASSERT_TRUE(check.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line));
  ASSERT_TRUE(check.Login());
  EXPECT_EQ(check.Stat(), 0);
  check.Quit();
}

TEST(RealServers, SendThroughSmtpSinkDeliversEachMessageWithItsBccCopy) {
  SmtpSink sink;
  if (!sink.Start()) SKIP_OR_FAIL(sink.Problem());
  TempDir dir;
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.deliverVia = 0;
  shell::SetField(s.smtpHost, "127.0.0.1");
  shell::SetField(s.fromAddress, "ann@home.test");
  shell::PublishSettings();
  shell::automaticWork = true;
  setenv("HOSTNAME", "client.test", 1);

  dir.Write("one.out", "To: bob@x.test\nSubject: one\n\n.starts with a point\nbody\n");
  dir.Write("two.out", "To: carl@x.test\nSubject: two\nBcc: dora@x.test\n\nsecret\n");
  net::ClientOptions smtp = testing_support::OptionsForPort(sink.Port(), 20s);
  bMutexSemaphore network;
  RecordingWindow main, outbox;
  testing_support::ScriptedDialogs dialogs;
  kit::VirtualClock clock;
  work::SendThread thread(network, {main.Ref(), outbox.Ref()}, work::SendThread::Options{&clock, std::nullopt, smtp, false});
  thread.Enqueue(dir / "one.out", true, "one.out", work::SendThread::Release::No);
  thread.Enqueue(dir / "two.out", true, "two.out", work::SendThread::Release::No);
  thread.Pass();
  EXPECT_EQ(thread.Queued(), 0u);

  std::vector<std::string> arrived;
  for (int i = 0; i < 200 && (arrived = sink.Transactions()).size() < 3; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(arrived.size(), 3u);
  auto has = [&](const std::string& needle) {
    return std::count_if(arrived.begin(), arrived.end(),
                         [&](const std::string& t) { return t.find(needle) != std::string::npos; });
  };
  EXPECT_EQ(has("X-Mailer: Ostrail v0.99n"), 3);
  EXPECT_EQ(has("\n.starts with a point"), 1);  // unstuffed again by the server
  EXPECT_EQ(has("Bcc: dora@x.test"), 1);         // only the blind copy names its recipients
  EXPECT_EQ(has("dora@x.test"), 1);
}

// A check and a send through Dovecot (STLS, and submission with STARTTLS and AUTH relaying to
// smtp-sink), with the connection settings of a profile published as the program publishes them.
// Dovecot shows either the certificate no authority signed or the one signed by the test's own
// authority; the clients believe the system's authorities only, so both are strangers unless pinned.
class SecureAccount {
 public:
  bool Start(bool showSigned) {
    if (!m_certificates.Make()) return Fail(m_certificates.Problem());
    if (!m_sink.Start()) return Fail(m_sink.Problem());
    const std::string certificate =
        showSigned ? m_certificates.ServerCertificate() : m_certificates.StrangerCertificate();
    const std::string key = showSigned ? m_certificates.ServerKey() : m_certificates.StrangerKey();
    if (!m_server.Start({certificate, key, m_sink.Port()})) return Fail(m_server.Problem());
    auto& s = shell::CurrentSettings();
    s = shell::UserSettings::Defaults();
    s.readVia = 1;
    s.deliverVia = 0;
    s.removeFromServer = 1;
    shell::SetField(s.popHost, "127.0.0.1");
    shell::SetField(s.smtpHost, "127.0.0.1");
    shell::SetField(s.fromAddress, "ann@home.test");
    shell::SetField(s.popUserName, DovecotServer::kUser);
    shell::SetField(s.popPassword, DovecotServer::kPassword);
    s.connection.popSecurity = shell::ConnectionSettings::kStartTls;
    s.connection.smtpSecurity = shell::ConnectionSettings::kStartTls;
    s.connection.smtpPort = m_server.SubmissionPort();
    s.connection.smtpUser = DovecotServer::kUser;
    s.connection.smtpPassword = DovecotServer::kPassword;
    shell::automaticWork = true;
    shell::CurrentOptions().userProfileFile = ProfileFile();
    shell::SaveSettings(s, ProfileFile());
    shell::PublishSettings();
    setenv("HOSTNAME", "client.test", 1);

    net::Pop3Options pop3;
    pop3.configuredPort = m_server.Port();
    pop3.fallbackPorts.clear();
    pop3.timeout = 20s;
    net::ClientOptions smtp;
    smtp.timeout = 20s;
    const std::string indexPath = m_dir / "mail/ostr.ndx";
    auto filters = [indexPath](const std::string&, const std::string& record, const std::string&) {
      return work::MailThread::AppendToInbox(indexPath, record);
    };
    m_check = std::make_unique<work::MailThread>(indexPath, work::MailThread::Windows{main.Ref(), inbox.Ref(), folders.Ref()},
                                                 work::MailThread::Options{&m_clock, pop3, filters, false});
    m_send = std::make_unique<work::SendThread>(m_network, work::SendThread::Windows{main.Ref(), outbox.Ref()},
                                                work::SendThread::Options{&m_clock, std::nullopt, smtp, false});
    return true;
  }
  const std::string& Problem() const { return m_problem; }

  std::string Stranger() const { return m_certificates.Fingerprint(m_certificates.StrangerCertificate()); }
  std::string Signed() const { return m_certificates.Fingerprint(m_certificates.ServerCertificate()); }
  std::string ProfileFile() const { return m_dir / "mail.cfg"; }
  DovecotServer& Server() { return m_server; }
  work::SendThread& Sender() { return *m_send; }

  void Check() {
    m_check->SetCountdown(-1);
    m_check->Polling();
  }
  void Send(const std::string& name) {
    m_dir.Write(name, "To: bob@x.test\nSubject: " + name + "\n\nbody\n");
    m_send->Enqueue(m_dir / name, true, name, work::SendThread::Release::No);
    m_send->Pass();
  }
  // What smtp-sink took in; waits a little for the relay.
  std::vector<std::string> Arrived(std::size_t expected) {
    std::vector<std::string> arrived;
    for (int i = 0; i < 200 && (arrived = m_sink.Transactions()).size() < expected; ++i)
      std::this_thread::sleep_for(20ms);
    return arrived;
  }
  // Whether a status text of this kind posted since the last look holds `part`.
  bool StatusHas(int id, const std::string& part) {
    const auto texts = Texts(main.Take(), id);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

  RecordingWindow main, inbox, folders, outbox;
  testing_support::ScriptedDialogs dialogs;

 private:
  bool Fail(std::string problem) {
    m_problem = std::move(problem);
    return false;
  }
  TestCertificates m_certificates;
  SmtpSink m_sink;
  DovecotServer m_server;
  TempDir m_dir;
  std::string m_problem;
  kit::VirtualClock m_clock{1'700'000'000};
  bMutexSemaphore m_network;
  std::unique_ptr<work::MailThread> m_check;
  std::unique_ptr<work::SendThread> m_send;
};

// The pins a conversation posted to the main window.
std::vector<shell::CertificatePin> PostedPins(const std::vector<kit::PostedMessage>& messages) {
  std::vector<shell::CertificatePin> pins;
  for (const auto& m : messages)
    if (m.id == shell::UM_TRUSTCERTIFICATE)
      if (auto* pin = m.PayloadAs<shell::CertificatePin>()) pins.push_back(*pin);
  return pins;
}

std::map<std::string, std::string> StoredPins(const std::string& profileFile) {
  shell::UserSettings stored = shell::UserSettings::Defaults();
  shell::LoadSettings(stored, profileFile);
  return stored.connection.trustedCertificates;
}

// The protection, the SMTP log-in and the trusted certificates come from the profile's settings
// through the published snapshot: a check through STLS and a send through STARTTLS with AUTH reach
// a real server, a wrong SMTP password shows the server's words, and a certificate the user would
// not trust when asked is refused with its fingerprint, not asked about again, until the profile
// trusts it.
TEST(RealServers, SecureCheckAndSendFollowTheProfilesConnectionSettings) {
  SecureAccount account;
  if (!account.Start(false)) SKIP_OR_FAIL(account.Problem());
  const std::string fingerprint = account.Stranger();
  account.Server().Fill({SampleMessage(1, 4096)});

  // The user declines: nothing fetched, nothing sent, nothing stored, and the fingerprint is shown.
  account.dialogs.Answer(kit::MBID_NO);
  account.Check();
  EXPECT_EQ(account.inbox.Count(), 0u);
  const auto boxes = account.dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].buttons, kit::MessageButtons::YesNo);
  EXPECT_NE(boxes[0].text.find("127.0.0.1"), std::string::npos);
  EXPECT_NE(boxes[0].text.find(fingerprint), std::string::npos);
  const auto posted = account.main.Take();
  EXPECT_TRUE(PostedPins(posted).empty());
  const auto texts = Texts(posted, shell::UM_MAILSTATUS);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
    return t.find("The certificate of 127.0.0.1 is not trusted") != std::string::npos &&
           t.find(fingerprint) != std::string::npos;
  }));
  account.Send("first.out");  // the same certificate again: no second question
  EXPECT_TRUE(account.StatusHas(shell::UM_SENDSTATUS, fingerprint));
  EXPECT_EQ(account.dialogs.Boxes().size(), 1u);
  EXPECT_TRUE(account.Arrived(0).empty());
  account.Check();
  EXPECT_EQ(account.dialogs.Boxes().size(), 1u);
  EXPECT_TRUE(StoredPins(account.ProfileFile()).empty());

  // The user trusts that certificate for the host through the notebook.
  auto& s = shell::CurrentSettings();
  s.connection.trustedCertificates["127.0.0.1"] = fingerprint;
  shell::PublishSettings();
  account.Check();
  EXPECT_EQ(account.inbox.Count(), 1u);
  EXPECT_EQ(account.Server().StoredCount(), 0u);
  account.main.Take();
  account.Sender().Pass();  // the message refused before goes now
  EXPECT_TRUE(account.StatusHas(shell::UM_SENDSTATUS, "Send Successful!"));
  EXPECT_EQ(account.Arrived(1).size(), 1u);

  s.connection.smtpPassword = "wrong-Secret9";
  shell::PublishSettings();
  account.Send("second.out");
  EXPECT_TRUE(account.StatusHas(shell::UM_SENDSTATUS, "535"));
}

// Trusted from the question, whether a check or a send met the certificate first: the refused
// conversation goes on at once, the pin reaches the profile through the main window, and later
// checks and sends use it without asking.
TEST(RealServers, ACertificateTrustedWhenAskedIsPinnedInTheProfile) {
  for (const bool checkFirst : {true, false}) {
    SCOPED_TRACE(checkFirst ? "check first" : "send first");
    SecureAccount account;
    if (!account.Start(false)) SKIP_OR_FAIL(account.Problem());
    const std::string fingerprint = account.Stranger();
    account.Server().Fill({SampleMessage(1, 4096)});

    account.dialogs.Answer(kit::MBID_YES);
    if (checkFirst) {
      account.Check();
      EXPECT_EQ(account.inbox.Count(), 1u);
    } else {
      account.Send("first.out");
      EXPECT_EQ(account.Arrived(1).size(), 1u);
    }
    ASSERT_EQ(account.dialogs.Boxes().size(), 1u);
    EXPECT_NE(account.dialogs.Boxes()[0].text.find(fingerprint), std::string::npos);
    const auto pins = PostedPins(account.main.Take());
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].host, "127.0.0.1");
    EXPECT_EQ(pins[0].fingerprint, fingerprint);
    EXPECT_EQ(pins[0].profileFile, account.ProfileFile());

    // What the main window does with it on the window thread.
    EXPECT_TRUE(shell::AdoptCertificatePin(pins[0]));
    EXPECT_EQ(StoredPins(account.ProfileFile()), (std::map<std::string, std::string>{{"127.0.0.1", fingerprint}}));
    EXPECT_EQ(shell::PublishedSettings().settings.connection.trustedCertificates.at("127.0.0.1"), fingerprint);

    account.Server().Fill({SampleMessage(2, 2048)});
    account.Check();
    EXPECT_EQ(account.inbox.Count(), checkFirst ? 2u : 1u);
    account.Send("second.out");
    EXPECT_TRUE(account.StatusHas(shell::UM_SENDSTATUS, "Send Successful!"));
    EXPECT_EQ(account.Arrived(checkFirst ? 1 : 2).size(), checkFirst ? 1u : 2u);
    EXPECT_EQ(account.dialogs.Boxes().size(), 1u);
  }
}

// A pinned host showing another certificate is refused with the warning and never asked about.
TEST(RealServers, AChangedCertificateOfAPinnedHostIsRefusedWithoutAQuestion) {
  SecureAccount account;
  if (!account.Start(false)) SKIP_OR_FAIL(account.Problem());
  account.Server().Fill({SampleMessage(1, 4096)});
  shell::CurrentSettings().connection.trustedCertificates["127.0.0.1"] = account.Signed();
  shell::PublishSettings();
  account.dialogs.Answer(kit::MBID_YES);

  account.Check();
  EXPECT_EQ(account.inbox.Count(), 0u);
  EXPECT_TRUE(account.StatusHas(shell::UM_MAILSTATUS, "Warning: the certificate of 127.0.0.1"));
  account.Send("first.out");
  EXPECT_TRUE(account.StatusHas(shell::UM_SENDSTATUS, "Warning: the certificate of 127.0.0.1"));
  EXPECT_TRUE(account.dialogs.Boxes().empty());
  EXPECT_TRUE(PostedPins(account.main.Take()).empty());
  EXPECT_TRUE(account.Arrived(0).empty());
  EXPECT_EQ(account.Server().StoredCount(), 1u);
}

}  // namespace
