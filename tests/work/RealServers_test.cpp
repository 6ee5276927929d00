// End to end: the retrieval thread against a private Dovecot and the send thread against Postfix's
// smtp-sink, both started here on 127.0.0.1 high ports.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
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
  net::ClientOptions smtp;
  const std::uint16_t port = sink.Port();
  smtp.timeout = 20s;
  smtp.lookupService = [port](const std::string& name, const std::string&) {
    return net::Service::Known(name, htons(port));
  };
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

// The protection, the SMTP log-in and the trusted certificates come from the profile's settings
// through the published snapshot: a check through STLS and a send through STARTTLS with AUTH reach
// a real server, a wrong SMTP password shows the server's words, and a certificate no authority
// signed is refused with its fingerprint until the profile trusts it.
TEST(RealServers, SecureCheckAndSendFollowTheProfilesConnectionSettings) {
  TestCertificates certificates;
  SmtpSink sink;
  DovecotServer server;
  if (!certificates.Make()) SKIP_OR_FAIL(certificates.Problem());
  if (!sink.Start()) SKIP_OR_FAIL(sink.Problem());
  if (!server.Start({certificates.StrangerCertificate(), certificates.StrangerKey(), sink.Port()})) {
    SKIP_OR_FAIL(server.Problem());
  }
  const std::string fingerprint = certificates.Fingerprint(certificates.StrangerCertificate());
  server.Fill({SampleMessage(1, 4096)});

  TempDir dir;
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
  s.connection.smtpPort = server.SubmissionPort();
  s.connection.smtpUser = DovecotServer::kUser;
  s.connection.smtpPassword = DovecotServer::kPassword;
  shell::automaticWork = true;
  shell::CurrentOptions().userProfileFile = dir / "mail.cfg";
  shell::PublishSettings();
  setenv("HOSTNAME", "client.test", 1);

  net::Pop3Options pop3;
  pop3.configuredPort = server.Port();
  pop3.fallbackPorts.clear();
  pop3.timeout = 20s;
  net::ClientOptions smtp;
  smtp.timeout = 20s;
  kit::VirtualClock clock(1'700'000'000);
  RecordingWindow main, inbox, folders, outbox;
  testing_support::ScriptedDialogs dialogs;
  const std::string indexPath = dir / "mail/ostr.ndx";
  auto filters = [&](const std::string&, const std::string& record, const std::string&) {
    return work::MailThread::AppendToInbox(indexPath, record);
  };
  work::MailThread check(indexPath, {main.Ref(), inbox.Ref(), folders.Ref()},
                         work::MailThread::Options{&clock, pop3, filters, false});
  bMutexSemaphore network;
  work::SendThread send(network, {main.Ref(), outbox.Ref()}, work::SendThread::Options{&clock, std::nullopt, smtp, false});
  const auto sendOne = [&](const std::string& name) {
    dir.Write(name, "To: bob@x.test\nSubject: " + name + "\n\nbody\n");
    send.Enqueue(dir / name, true, name, work::SendThread::Release::No);
    send.Pass();
  };
  const auto statusHas = [&](int id, const std::string& part) {
    const auto texts = Texts(main.Take(), id);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };

  // Not trusted yet: nothing fetched, nothing sent, and the fingerprint is shown.
  check.SetCountdown(-1);
  check.Polling();
  EXPECT_EQ(inbox.Count(), 0u);
  EXPECT_TRUE(statusHas(shell::UM_MAILSTATUS, fingerprint));
  sendOne("first.out");
  EXPECT_TRUE(statusHas(shell::UM_SENDSTATUS, fingerprint));
  EXPECT_TRUE(sink.Transactions().empty());

  // The user trusts that certificate for the host.
  s.connection.trustedCertificates["127.0.0.1"] = fingerprint;
  shell::PublishSettings();
  check.SetCountdown(-1);
  check.Polling();
  EXPECT_EQ(inbox.Count(), 1u);
  EXPECT_EQ(server.StoredCount(), 0u);
  main.Take();
  send.Pass();  // the message refused before goes now
  EXPECT_TRUE(statusHas(shell::UM_SENDSTATUS, "Send Successful!"));
  std::vector<std::string> arrived;
  for (int i = 0; i < 200 && (arrived = sink.Transactions()).empty(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(arrived.size(), 1u);

  s.connection.smtpPassword = "wrong-Secret9";
  shell::PublishSettings();
  sendOne("second.out");
  EXPECT_TRUE(statusHas(shell::UM_SENDSTATUS, "535"));
}

}  // namespace
