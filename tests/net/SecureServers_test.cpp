// Secure connections end to end: a private Dovecot with a certificate from the test's own authority
// (POP3 with STLS, POP3S, and its submission service with STARTTLS and AUTH, relaying to a private
// smtp-sink), a second Dovecot showing a certificate no authority signed, and scripted servers for
// the misbehaviour real servers do not show on request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <thread>

#include "support/LoopbackOptions.h"
#include "net/Crypto.h"
#include "net/Pop3Client.h"
#include "net/SaslPrep.h"
#include "net/Scram.h"
#include "net/SmtpClient.h"
#include "net/TcpClient.h"
#include "support/DovecotServer.h"
#include "support/ScriptedServer.h"
#include "support/SkipOrFail.h"
#include "support/SmtpSink.h"
#include "support/TestCertificates.h"
#include "support/TraceCapture.h"
#include "support/WaitFor.h"

using testing_support::DovecotServer;
using testing_support::ScriptedServer;
using testing_support::SmtpSink;
using testing_support::TestCertificates;
using Kind = net::TlsProblem::Kind;
using S = ScriptedServer;

namespace {

// Both the address connected to and the name that pinned fingerprints are stored under and that
// refusal messages must contain.
constexpr const char* kHost = "127.0.0.1";
// A small message with CRLF ends, used for both POP3 fetches and SMTP sends.
constexpr const char* kMessage = "From: a@example.org\r\nTo: ostrtest@example.org\r\nSubject: secure\r\n\r\nhello\r\n";
// A wrong password that must never appear in a trace.
constexpr const char* kWrongPassword = "wrong-Secret9";

class SecureServers : public testing::Test {
 protected:
  // Prepares everything in order and stops at the first failure. The certificates come first. Next
  // is the sink, whose port the trusted server is given. Then comes the trusted server with the
  // authority-signed certificate, and last the stranger with the unsigned one. The first problem
  // found is kept for SetUp.
  static void SetUpTestSuite() {
    s_certificates = std::make_unique<TestCertificates>();
    s_sink = std::make_unique<SmtpSink>();
    s_trusted = std::make_unique<DovecotServer>();
    s_stranger = std::make_unique<DovecotServer>();
    if (!s_certificates->Make()) {
      s_problem = s_certificates->Problem();
    } else if (!s_sink->Start()) {
      s_problem = s_sink->Problem();
    } else if (!s_trusted->Start({s_certificates->ServerCertificate(), s_certificates->ServerKey(), s_sink->Port()})) {
      s_problem = s_trusted->Problem();
    } else if (!s_stranger->Start({s_certificates->StrangerCertificate(), s_certificates->StrangerKey(), 0})) {
      s_problem = s_stranger->Problem();
    }
  }
  // The servers are stopped before the sink they relay to, and before the certificates are
  // released.
  static void TearDownTestSuite() {
    s_trusted.reset();
    s_stranger.reset();
    s_sink.reset();
    s_certificates.reset();
  }
  // Every test skips, or fails in CI, when setup left a problem.
  void SetUp() override {
    if (!s_problem.empty()) SKIP_OR_FAIL(s_problem);
  }

  // POP3 options for a single port with a 20-second time-out. withAuthority false leaves the test
  // authority out, so only the system store is trusted.
  static net::Pop3Options Pop3(net::Security security, std::uint16_t port, bool withAuthority = true) {
    net::Pop3Options options;
    options.security = security;
    options.configuredPort = port;
    options.fallbackPorts.clear();
    options.timeout = std::chrono::seconds(20);
    if (withAuthority) options.trust.caFile = s_certificates->AuthorityFile();
    return options;
  }
  // SMTP options always trust the test authority.
  static net::ClientOptions Smtp(net::Security security, std::uint16_t port) {
    net::ClientOptions options = testing_support::OptionsForPort(port, std::chrono::seconds(20));
    options.security = security;
    options.trust.caFile = s_certificates->AuthorityFile();
    return options;
  }
  // Connected, greeted and logged in as far as it goes; the client tells how far.
  static std::unique_ptr<net::Pop3Client> Open(const net::Pop3Options& options,
                                               const char* password = DovecotServer::kPassword) {
    auto client = std::make_unique<net::Pop3Client>(kHost, DovecotServer::kUser, password,
                                                    net::Pop3Client::PortChoice::ConfiguredFirst, options);
    // Login runs only after a connection and a positive greeting; callers read Status, Secure and
    // SecurityProblem to see where it stopped.
    if (client->Connected() && client->GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line)) client->Login();
    return client;
  }

  static inline std::unique_ptr<TestCertificates> s_certificates;
  static inline std::unique_ptr<SmtpSink> s_sink;
  static inline std::unique_ptr<DovecotServer> s_trusted;
  static inline std::unique_ptr<DovecotServer> s_stranger;
  static inline std::string s_problem;
};

TEST_F(SecureServers, Pop3FetchesThroughImplicitTlsAndThroughStls) {
  // A message over 300 KiB, so the secure stream must carry it in many records.
  const std::string big = std::string(kMessage) + std::string(300 * 1024, 'x') + "\r\n";
  for (const bool implicit : {true, false}) {
    SCOPED_TRACE(implicit ? "POP3S" : "STLS");
    // Fill replaces the mailbox on each pass; otherwise the second pass's count after DELE would
    // not be 1.
    s_trusted->Fill({kMessage, big});
    // Implicit TLS connects to the secure port; STLS starts on the plain port and upgrades before
    // login.
    auto client = Open(implicit ? Pop3(net::Security::Implicit, s_trusted->SecurePort())
                                : Pop3(net::Security::StartTls, s_trusted->Port()));
    // On a failed login, the security problem and the last response are printed so that the
    // failing stage is visible.
    ASSERT_EQ(client->Status(), net::kPop3Ok) << client->SecurityProblem().Message() << client->LastResponse();
    EXPECT_TRUE(client->Secure());
    ASSERT_EQ(client->Stat(), 2);
    EXPECT_EQ(client->Retr(1), kMessage);
    EXPECT_EQ(client->Retr(2), big);
    EXPECT_TRUE(client->Dele(1));
    EXPECT_TRUE(client->Quit());
    // One of the two messages is left after DELE and QUIT.
    EXPECT_EQ(s_trusted->StoredCount(), 1u);
  }
}

// Many short replies: the secure layer's read-ahead must never be mistaken for an empty socket.
TEST_F(SecureServers, Pop3FetchesManySmallMessagesThroughTls) {
  // 400 distinct messages of at least 2048 bytes each, padded with lines that start with a point.
  std::vector<std::string> messages;
  for (int i = 0; i < 400; ++i) {
    std::string text = std::string(kMessage) + std::to_string(i) + "\r\n";
    while (text.size() < 2048) text += ".a stuffed line, then some text\r\n";
    messages.push_back(text);
  }
  s_trusted->Fill(messages);
  auto client = Open(Pop3(net::Security::Implicit, s_trusted->SecurePort()));
  ASSERT_EQ(client->Status(), net::kPop3Ok);
  for (int i = 1; i <= 400; ++i) {
    const auto text = client->Retr(i);
    // Stops at the first message that fails, printing the last response and the server's log.
    ASSERT_TRUE(text && client->TransferComplete()) << "message " << i << ": " << client->LastResponse()
                                                    << s_trusted->LogText();
    ASSERT_EQ(*text, messages[static_cast<std::size_t>(i - 1)]);
  }
  EXPECT_TRUE(client->Quit());
}

// Replies that arrived together are read from the socket in one go; the ones not yet handed out
// must still count as waiting, or a caller that asks before reading would wait for nothing.
TEST_F(SecureServers, RepliesReadAheadCountAsWaiting) {
  // Opens a raw TcpClient on the implicit-TLS port, completes the handshake against the test
  // authority and reads the greeting. Any failure gives a null pointer.
  auto connect = [] {
    auto tcp = std::make_unique<net::TcpClient>(htonl(INADDR_LOOPBACK), htons(s_trusted->SecurePort()),
                                                std::chrono::seconds(5));
    net::TlsTrust trust;
    trust.caFile = s_certificates->AuthorityFile();
    if (!tcp->Connected() || !tcp->StartTls(kHost, trust)) return std::unique_ptr<net::TcpClient>();
    char greeting[512];
    if (tcp->RecvLine(greeting, sizeof greeting) <= 0) return std::unique_ptr<net::TcpClient>();
    return tcp;
  };
  // The length of one CAPA reply, so that the second connection can read exactly one.
  auto single = connect();
  ASSERT_TRUE(single);
  single->SendString("CAPA\r\n");
  std::string reply;
  char line[512];
  // RecvLine gives each line without its LF, so appending one rebuilds the reply's exact bytes up
  // to the line holding just a point.
  while (reply.find("\r\n.\r\n") == std::string::npos && single->RecvLine(line, sizeof line) > 0) {
    reply += std::string(line) + "\n";
  }
  ASSERT_FALSE(reply.empty());

  auto piped = connect();
  ASSERT_TRUE(piped);
  // Three commands in one write, so that all three replies can be on the socket together.
  piped->SendString("CAPA\r\nCAPA\r\nCAPA\r\n");
  // All three replies on the socket: each is at least one record, its text and 22 bytes of
  // record header and tag (TLS 1.3).
  const int allThree = 3 * static_cast<int>(reply.size() + 22);
  // IoCtl with FIONREAD reports the bytes waiting on the socket itself. Waiting until all three
  // replies are there lets the next read take them in at once.
  ASSERT_TRUE(testing_support::WaitFor([&] {
    int waiting = 0;
    return piped->IoCtl(FIONREAD, &waiting, sizeof waiting) == 0 && waiting >= allThree;
  }));
  std::vector<char> first(reply.size() + 1);
  std::size_t got = 0;
  // Raw Recv calls until one reply's length has been read; the rest of what the secure layer took
  // in stays buffered.
  while (got < reply.size()) {
    const long n = piped->Recv(first.data() + got, static_cast<int>(first.size() - got));
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(std::string(first.data(), got), reply);
  // ReadyRecv must report 1 even though the socket may be empty by now, since the other replies
  // sit in the read-ahead; the following Recv must then return bytes at once.
  EXPECT_EQ(piped->ReadyRecv(), 1);
  EXPECT_GT(piped->Recv(line, sizeof line), 0);
}

TEST_F(SecureServers, Pop3WrongPasswordGivesTheServersTextAndNoTraceOfThePassword) {
  std::string traced;
  std::unique_ptr<net::Pop3Client> client;
  {
    // The trace goes where the test's own output goes: results are judged after it ends.
    testing_support::TraceCapture trace;
    // Both the client and the copied trace text outlive the capture's scope.
    client = Open(Pop3(net::Security::StartTls, s_trusted->Port()), kWrongPassword);
    traced = trace.Text();
  }
  EXPECT_TRUE(client->Secure());
  EXPECT_NE(client->Status(), net::kPop3Ok);
  // The server's own failure text must reach LastResponse; its first letter is left out so that
  // either case matches.
  EXPECT_NE(std::string(client->LastResponse()).find("uthentication failed"), std::string::npos)
      << client->LastResponse();
  EXPECT_EQ(traced.find(kWrongPassword), std::string::npos);
  EXPECT_NE(traced.find("PASS ****"), std::string::npos);
}

TEST_F(SecureServers, UntrustedCertificateIsRefusedWithItsFingerprintThenTrustedByIt) {
  // The stranger's fingerprint as TestCertificates computes it; the client must report exactly
  // this value.
  const std::string fingerprint = s_certificates->Fingerprint(s_certificates->StrangerCertificate());
  ASSERT_FALSE(fingerprint.empty());
  for (const bool implicit : {true, false}) {
    SCOPED_TRACE(implicit ? "POP3S" : "STLS");
    s_stranger->Fill({kMessage});
    net::Pop3Options options = implicit ? Pop3(net::Security::Implicit, s_stranger->SecurePort())
                                        : Pop3(net::Security::StartTls, s_stranger->Port());
    auto refused = Open(options);
    // With no pin, the stranger's certificate fails verification: no connection, no secure
    // channel, kind Untrusted, and the fingerprint of the certificate shown.
    EXPECT_FALSE(refused->Connected());
    EXPECT_FALSE(refused->Secure());
    const net::TlsProblem& problem = refused->SecurityProblem();
    EXPECT_EQ(problem.kind, Kind::Untrusted);
    EXPECT_EQ(problem.fingerprint, fingerprint);
    const std::string message = problem.Message();
    // The message must contain the host, the verification reason and the fingerprint.
    for (const std::string& part : {std::string(kHost), problem.reason, fingerprint}) {
      EXPECT_NE(message.find(part), std::string::npos) << message;
    }

    // Pinning that fingerprint under the host name lets the same certificate through on the next
    // connection.
    options.trust.pinned[kHost] = fingerprint;
    auto accepted = Open(options);
    ASSERT_EQ(accepted->Status(), net::kPop3Ok) << accepted->SecurityProblem().Message();
    EXPECT_EQ(accepted->Retr(1), kMessage);
    EXPECT_TRUE(accepted->Quit());
  }
}

TEST_F(SecureServers, TheSystemStoreAloneDoesNotBelieveTheTestsAuthority) {
  // Without the test authority's file, only the system store is consulted.
  auto client = Open(Pop3(net::Security::Implicit, s_trusted->SecurePort(), false));
  EXPECT_FALSE(client->Connected());
  EXPECT_EQ(client->SecurityProblem().kind, Kind::Untrusted);
}

TEST_F(SecureServers, ChangedCertificateOfAPinnedHostIsRefusedWithAWarning) {
  net::Pop3Options options = Pop3(net::Security::Implicit, s_trusted->SecurePort());
  // Pinned to the stranger's certificate; the server now shows another, even one an authority signed.
  options.trust.pinned[kHost] = s_certificates->Fingerprint(s_certificates->StrangerCertificate());
  auto client = Open(options);
  EXPECT_FALSE(client->Connected());
  EXPECT_EQ(client->SecurityProblem().kind, Kind::ChangedCertificate);
  // The reported fingerprint is the one the server now shows, not the pinned one.
  EXPECT_EQ(client->SecurityProblem().fingerprint, s_certificates->Fingerprint(s_certificates->ServerCertificate()));
  EXPECT_EQ(client->SecurityProblem().Message().rfind("Warning", 0), 0u);
}

TEST_F(SecureServers, SmtpSendsThroughStartTlsAndImplicitTlsWithEveryMechanism) {
  // Each mechanism alone on a server of its own, so that each one is proven against a real server.
  for (const char* mechanism : {"scram-sha-256", "cram-md5", "plain", "login"}) {
    DovecotServer server;
    // The third field is the sink's port, so submitted mail is relayed there and counted in its
    // transactions; mechanisms limits the server to the one mechanism of this pass.
    DovecotServer::Tls tls{s_certificates->ServerCertificate(), s_certificates->ServerKey(), s_sink->Port()};
    tls.mechanisms = mechanism;
    ASSERT_TRUE(server.Start(tls)) << server.Problem();
    for (const bool implicit : {false, true}) {
      SCOPED_TRACE(std::string(mechanism) + (implicit ? " implicit TLS" : " STARTTLS"));
      const std::size_t before = s_sink->Transactions().size();
      // Each outcome is kept as an empty string on success or as a description on failure, so a
      // failing EXPECT below shows why.
      std::string secure, authenticated, sent, traced;
      {
        testing_support::TraceCapture trace;
        net::SmtpClient client(kHost, "client.test",
                               implicit ? Smtp(net::Security::Implicit, server.SubmissionsPort())
                                        : Smtp(net::Security::StartTls, server.SubmissionPort()));
        secure = client.Secure() ? "" : "not secure: " + client.SecurityProblem().Message();
        authenticated = client.Authenticate(DovecotServer::kUser, DovecotServer::kPassword) ? "" : client.AuthProblem();
        const bool ok = client.MailFrom("a@example.org") && client.RcptTo("ostrtest@example.org") &&
                        client.SendAll(kMessage, net::SmtpClient::DataEnd::End);
        sent = ok ? "" : client.LastReply();
        client.Quit();
        traced = trace.Text();
      }
      EXPECT_EQ(secure, "");
      EXPECT_EQ(authenticated, "");
      EXPECT_EQ(sent, "");
      // Exactly one new sink transaction per pass shows that the mail went through the submission
      // server.
      EXPECT_EQ(s_sink->Transactions().size(), before + 1);
      // The PLAIN credential is NUL, user, NUL, password. Its base64 form, the password's base64
      // form and the password itself must all be absent from the trace.
      const std::string plain = std::string(1, '\0') + DovecotServer::kUser + '\0' + DovecotServer::kPassword;
      for (const std::string& secret : {std::string(DovecotServer::kPassword),
                                        net::crypto::Base64(DovecotServer::kPassword), net::crypto::Base64(plain)}) {
        EXPECT_EQ(traced.find(secret), std::string::npos) << secret;
      }
    }
  }
}

TEST_F(SecureServers, SmtpWrongPasswordGivesTheServersText) {
  net::SmtpClient client(kHost, "client.test", Smtp(net::Security::StartTls, s_trusted->SubmissionPort()));
  ASSERT_TRUE(client.Secure()) << client.SecurityProblem().Message();
  EXPECT_FALSE(client.Authenticate(DovecotServer::kUser, kWrongPassword));
  // The 535 reply code and the host must both appear in AuthProblem.
  EXPECT_NE(client.AuthProblem().find("535"), std::string::npos) << client.AuthProblem();
  EXPECT_NE(client.AuthProblem().find(kHost), std::string::npos) << client.AuthProblem();
}

TEST(SmtpAuthInTheClear, NeverSendsThePasswordItself) {
  // Outside TLS only a mechanism that keeps the password to itself may be used.
  const auto greeting = [](const std::string& extensions) {
    // The scripted start of each session here: greeting, NOOP, HELO, then EHLO, whose last reply
    // lines list the given extensions.
    return std::vector<S::Step>{S::Send("220 hi\r\n"),         S::Expect("NOOP"),
                                S::Send("250 ok\r\n"),         S::Expect("HELO client.test"),
                                S::Send("250 hi\r\n"),         S::Expect("EHLO client.test"),
                                S::Send("250-hi\r\n" + extensions)};
  };
  {
    // Only mechanisms that send the password itself are offered outside TLS. Authenticate must
    // refuse without sending a command, and name the mechanisms offered.
    auto script = greeting("250 AUTH PLAIN LOGIN\r\n");
    script.push_back(S::Hang());
    ScriptedServer server(script);
    net::SmtpClient client(kHost, "client.test", testing_support::OptionsForPort(server.Port()));
    EXPECT_FALSE(client.Authenticate("u", "p"));
    EXPECT_NE(client.AuthProblem().find("PLAIN LOGIN"), std::string::npos) << client.AuthProblem();
    EXPECT_TRUE(server.Finish().empty());  // nothing after EHLO
  }
  {
    // RFC 2195's example: the challenge and the digest of "tanstaaftanstaaf".
    auto script = greeting("250 AUTH PLAIN CRAM-MD5\r\n");
    // CRAM-MD5 is offered. The client must answer the fixed challenge with exactly the expected
    // response line, and the server accepts with 235.
    script.insert(script.end(),
                  {S::Expect("AUTH CRAM-MD5"),
                   S::Send("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n"),
                   S::Expect("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"), S::Send("235 ok\r\n"), S::Hang()});
    ScriptedServer server(script);
    net::SmtpClient client(kHost, "client.test", testing_support::OptionsForPort(server.Port()));
    EXPECT_TRUE(client.Authenticate("tim", "tanstaaftanstaaf")) << client.AuthProblem();
    EXPECT_TRUE(server.Finish().empty());
  }
}

// Servers that do not offer the upgrade, or that break it off: the conversation stops before
// anything private is said.
TEST(SecureDowngrade, SmtpWithoutStartTlsStopsAndSaysSo) {
  // The EHLO reply lists AUTH but no STARTTLS. With StartTls required, the client must give up,
  // send QUIT and report NotOffered.
  ScriptedServer server({S::Send("220 hi\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"),
                         S::Expect("EHLO client.test"), S::Send("250-hi\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n"),
                         S::Expect("QUIT"), S::Send("221 bye\r\n"), S::Hang()});
  net::ClientOptions options = testing_support::OptionsForPort(server.Port());
  options.security = net::Security::StartTls;
  net::SmtpClient client(kHost, "client.test", options);
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(client.SecurityProblem().kind, Kind::NotOffered);
  EXPECT_NE(client.SecurityProblem().Message().find("STARTTLS"), std::string::npos);
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SecureDowngrade, SmtpServerThatRefusesEhloIsLeftBeforeAnyMail) {
  // A 500 reply to EHLO also counts as STARTTLS not offered. A later MailFrom must fail without
  // reaching the server.
  ScriptedServer server({S::Send("220 hi\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"),
                         S::Expect("EHLO client.test"), S::Send("500 what?\r\n"), S::Expect("QUIT"),
                         S::Send("221 bye\r\n"), S::Hang()});
  net::ClientOptions options = testing_support::OptionsForPort(server.Port());
  options.security = net::Security::StartTls;
  net::SmtpClient client(kHost, "client.test", options);
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(client.SecurityProblem().kind, Kind::NotOffered);
  EXPECT_FALSE(client.MailFrom("a@example.org"));
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SecureDowngrade, Pop3WithoutStlsStopsBeforeTheUserName) {
  // STLS is refused, so the client sends QUIT instead of USER, and the server's text becomes part
  // of the problem message.
  ScriptedServer server({S::Send("+OK ready\r\n"), S::Expect("STLS"), S::Send("-ERR no TLS here\r\n"),
                         S::Expect("QUIT"), S::Send("+OK bye\r\n"), S::Hang()});
  net::Pop3Options options;
  options.security = net::Security::StartTls;
  options.configuredPort = server.Port();
  options.fallbackPorts.clear();
  options.timeout = std::chrono::seconds(5);
  net::Pop3Client client(kHost, "user", "secret", net::Pop3Client::PortChoice::ConfiguredFirst, options);
  ASSERT_TRUE(client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line));
  EXPECT_FALSE(client.Login());
  EXPECT_EQ(client.SecurityProblem().kind, Kind::NotOffered);
  EXPECT_NE(client.SecurityProblem().Message().find("no TLS here"), std::string::npos);
  EXPECT_TRUE(server.Finish().empty());  // no USER, no PASS
}

TEST(SecureDowngrade, ServerThatDropsOrStallsTheHandshakeEndsTheConnection) {
  struct Case {
    const char* name;
    std::vector<S::Step> script;
    net::Security security;
  };
  // Each case breaks the handshake a different way: an immediate close, a close after a few bytes,
  // a close right after STLS was accepted, a plain greeting where implicit TLS expects a
  // handshake, and silence. The 500 ms time-out keeps the stalled cases short.
  const std::vector<Case> cases{
      {"drop at once", {S::Close()}, net::Security::Implicit},
      {"drop after a few bytes", {S::Send("\x16\x03\x03\x00"), S::Close()}, net::Security::Implicit},
      {"drop after STLS",
       {S::Send("+OK ready\r\n"), S::Expect("STLS"), S::Send("+OK go ahead\r\n"), S::Close()},
       net::Security::StartTls},
      {"plain text in place of the handshake", {S::Send("+OK ready\r\n"), S::Hang()}, net::Security::Implicit},
      {"silent", {S::Hang()}, net::Security::Implicit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    net::Pop3Options options;
    options.security = c.security;
    options.configuredPort = server.Port();
    options.fallbackPorts.clear();
    options.timeout = std::chrono::milliseconds(500);
    net::Pop3Client client(kHost, "user", "secret", net::Pop3Client::PortChoice::ConfiguredFirst, options);
    // Login is tried only where a plain greeting came, as in the STLS case; there it must fail
    // while starting the handshake.
    if (client.Connected() && client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line)) {
      EXPECT_FALSE(client.Login());
    }
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.SecurityProblem().kind, Kind::Handshake);
    // Finish's result is ignored here.
    server.Finish();
  }
}

// The example exchange of RFC 7677.
TEST(Scram, ComputesTheProofAndChecksTheServerLikeTheReferenceExchange) {
  // A fixed client nonce makes every message reproducible; the expected strings form a known
  // exchange that the proof and the server signature must match.
  net::ScramSha256 scram("user", "pencil", "rOprNGfwEbeRWgbNEkqO");
  EXPECT_EQ(scram.ClientFirst(), "n,,n=user,r=rOprNGfwEbeRWgbNEkqO");
  const auto final =
      scram.ClientFinal("r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096");
  ASSERT_TRUE(final);
  EXPECT_EQ(*final,
            "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
            "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
  // A signature that differs in one character must be rejected.
  EXPECT_TRUE(scram.ServerVerified("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
  EXPECT_FALSE(scram.ServerVerified("v=7rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
}

TEST(Scram, RefusesAServerFirstMessageThatCannotBeTrusted) {
  // Each server-first message breaks one rule: a foreign nonce, our nonce with nothing added, an
  // iteration count too high or too low, a salt that is not base64, no salt, or an extra leading
  // attribute.
  for (const char* serverFirst : {
           "r=someoneElsesNonce123,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",        // not our nonce
           "r=rOprNGfwEbeRWgbNEkqO,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",        // our nonce, nothing added
           "r=rOprNGfwEbeRWgbNEkqOxyz,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=99999999",  // would hold the thread
           "r=rOprNGfwEbeRWgbNEkqOxyz,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=1",         // too weak
           "r=rOprNGfwEbeRWgbNEkqOxyz,s=not base64!,i=4096",
           "r=rOprNGfwEbeRWgbNEkqOxyz,i=4096",
           "m=ext,r=rOprNGfwEbeRWgbNEkqOxyz,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
       }) {
    net::ScramSha256 scram("user", "pencil", "rOprNGfwEbeRWgbNEkqO");
    EXPECT_FALSE(scram.ClientFinal(serverFirst)) << serverFirst;
    // After a refused server-first message no signature verifies, not even the right one.
    EXPECT_FALSE(scram.ServerVerified("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
  }
}

}  // namespace

// The preparation table of RFC 4013's examples, plus what a refusal leaves.
TEST(Scram, PreparesUserNamesAndPasswordsBeforeHashing) {
  // Each input is paired with its prepared form; input that preparation refuses, invalid UTF-8
  // included, comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"I\xC2\xADX", "IX"},          // soft hyphen: mapped to nothing
      {"user", "user"},              // nothing to do
      {"USER", "USER"},              // case is kept
      {"\xC2\xAA", "a"},             // feminine ordinal: compatibility form
      {"\xE2\x85\xA8", "IX"},        // roman numeral nine
      {"a\xC2\xA0" "b", "a b"},      // no-break space: an ordinary space
      {"\x07", "\x07"},              // control character: refused, so used as it is
      {"\xD8\xA7" "1", "\xD8\xA7" "1"},  // right-to-left then a digit: refused, used as it is
      {"\xFF\xFE", "\xFF\xFE"},      // not UTF-8: used as it is
  };
  for (const auto& [text, prepared] : cases) EXPECT_EQ(net::SaslPrep(text), prepared) << text;

  const char* serverFirst = "r=rOprNGfwEbeRWgbNEkqOxyz,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096";
  // The names as typed, which need preparation, must give the same messages as their prepared
  // forms: ClientFirst carries the prepared user name, and the ClientFinal proofs match.
  net::ScramSha256 typed("\xE2\x85\xA8", "pen\xC2\xAD" "cil", "rOprNGfwEbeRWgbNEkqO");
  net::ScramSha256 prepared("IX", "pencil", "rOprNGfwEbeRWgbNEkqO");
  EXPECT_EQ(typed.ClientFirst(), "n,,n=IX,r=rOprNGfwEbeRWgbNEkqO");
  EXPECT_EQ(typed.ClientFinal(serverFirst), prepared.ClientFinal(serverFirst));
}
