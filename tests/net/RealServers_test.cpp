// End-to-end: the clients against a private Dovecot (POP3) and Postfix's smtp-sink (SMTP), both
// started here on 127.0.0.1 high ports and stopped when the tests end, pass or fail.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <memory>

#include "support/LoopbackOptions.h"
#include "net/Pop3Client.h"
#include "net/SmtpClient.h"
#include "support/DovecotServer.h"
#include "support/SmtpSink.h"

using testing_support::DovecotServer;
using testing_support::SmtpSink;

namespace {

// Where the servers cannot run the tests are skipped, except in CI, which must run them.
#define SKIP_OR_FAIL(problem)                                                        \
  do {                                                                               \
    if (std::getenv("CI")) FAIL() << (problem);                                      \
    GTEST_SKIP() << (problem);                                                       \
  } while (0)

// Built without the loopback helper: only the configured port is tried, with a 20-second time-out
// for the real server.
net::Pop3Options Pop3OptionsFor(std::uint16_t port) {
  net::Pop3Options options;
  options.configuredPort = port;
  options.fallbackPorts.clear();
  options.timeout = std::chrono::seconds(20);
  return options;
}

// SMTP options come from the loopback helper with the same 20-second time-out.
net::ClientOptions SmtpOptionsFor(std::uint16_t port) { return testing_support::OptionsForPort(port, std::chrono::seconds(20)); }

// A message of about the given size with CR LF line ends, lines that begin with a point, and bytes
// above 127.
std::string Message(std::size_t size, int number) {
  std::string text = "From: sender@example.org\r\nTo: ostrtest@example.org\r\nSubject: message " +
                     std::to_string(number) + "\r\n\r\n";
  for (int line = 0; text.size() < size; ++line) {
    if (line % 17 == 0) text += ".a line that starts with a point\r\n";
    else if (line % 29 == 0) text += "..\r\n";
    else if (line % 31 == 0) text += "caf\xE9 na\xEFve \xE9.\r\n";
    else text += "line " + std::to_string(line) + " of message " + std::to_string(number) + " - some text\r\n";
  }
  return text;
}

class Pop3AgainstDovecot : public testing::Test {
 protected:
  // The server is started once for the whole suite. A failed start is remembered so that each test
  // can skip or fail in SetUp.
  static void SetUpTestSuite() {
    s_server = std::make_unique<DovecotServer>();
    s_started = s_server->Start();
  }
  // Resetting the pointer stops the server after the last test, whatever the outcome.
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    if (!s_started) SKIP_OR_FAIL(s_server->Problem());
  }
  // Connects, reads the greeting and logs in. Each step is an EXPECT, so the caller gets the
  // client even when a step fails.
  static std::unique_ptr<net::Pop3Client> LoggedIn() {
    auto client = std::make_unique<net::Pop3Client>("127.0.0.1", DovecotServer::kUser, DovecotServer::kPassword,
                                                    net::Pop3Client::PortChoice::ConfiguredFirst,
                                                    Pop3OptionsFor(s_server->Port()));
    EXPECT_TRUE(client->Connected());
    EXPECT_TRUE(client->GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line));
    EXPECT_TRUE(client->Login());
    return client;
  }
  static inline std::unique_ptr<DovecotServer> s_server;
  static inline bool s_started = false;
};

TEST_F(Pop3AgainstDovecot, FetchesEveryMessageByteForByteAndDeletes) {
  // The last message holds a line that is just a point, so the server must stuff it and Retr must
  // return it unchanged.
  const std::vector<std::string> messages{Message(2048, 1), Message(100 * 1024, 2), Message(1024 * 1024, 3),
                                          "From: a@b\r\nSubject: short\r\n\r\n.\r\n"};
  // Fill loads these four messages into the mailbox before the client logs in.
  s_server->Fill(messages);
  {
    auto client = LoggedIn();
    int total = 0;
    ASSERT_EQ(client->Stat(&total), 4);
    std::size_t expectedTotal = 0;
    for (const auto& m : messages) expectedTotal += m.size();
    // STAT's total must equal the sum of the four message sizes exactly.
    EXPECT_EQ(static_cast<std::size_t>(total), expectedTotal);
    const auto listing = client->Uidl();
    ASSERT_TRUE(listing);
    // Four listing lines, the first for message 1.
    EXPECT_EQ(std::count(listing->begin(), listing->end(), '\n'), 4);
    EXPECT_EQ(listing->rfind("1 ", 0), 0u);
    for (int i = 1; i <= 4; ++i) {
      std::int64_t bytes = 0;
      // Progress values above 3 are summed as byte counts; smaller values are not counted.
      client->SetProgress([&](std::int32_t value) {
        if (value > 3) bytes += value;
      });
      const auto text = client->Retr(i);
      ASSERT_TRUE(text) << "message " << i;
      EXPECT_TRUE(client->TransferComplete());
      // EXPECT_TRUE on == keeps a mismatch in a megabyte message from printing both texts.
      EXPECT_TRUE(*text == messages[static_cast<std::size_t>(i - 1)]) << "message " << i << " differs";
      if (i < 4) {
        EXPECT_EQ(client->AnnouncedSize(), static_cast<std::int32_t>(messages[static_cast<std::size_t>(i - 1)].size()));
      }
      // The counted bytes must cover at least the returned text.
      EXPECT_GE(bytes, static_cast<std::int64_t>(text->size()));
    }
    client->SetProgress(nullptr);
    EXPECT_TRUE(client->Dele(2));
    // A deleted message cannot be fetched again within the same session.
    EXPECT_FALSE(client->Retr(2));
    EXPECT_TRUE(client->Quit());
  }
  // The new session's STAT of 3 shows the deletion was applied by the time the first session had
  // quit.
  auto again = LoggedIn();
  EXPECT_EQ(again->Stat(), 3);
  EXPECT_EQ(again->Retr(2), messages[2]);  // numbering closes up after the deletion
  EXPECT_TRUE(again->Quit());
}

TEST_F(Pop3AgainstDovecot, WrongPasswordIsRefused) {
  net::Pop3Client client("127.0.0.1", DovecotServer::kUser, "wrong", net::Pop3Client::PortChoice::ConfiguredFirst,
                         Pop3OptionsFor(s_server->Port()));
  ASSERT_TRUE(client.Connected());
  ASSERT_TRUE(client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line));
  EXPECT_FALSE(client.Login());
  // A refused password gives status -1, and QUIT still succeeds afterwards.
  EXPECT_EQ(client.Status(), -1);
  EXPECT_TRUE(client.Quit());
}

// smtp-sink keeps the message with LF line ends and the stuffed points removed.
std::string AsDumped(const std::string& text) {
  // Turns sent text into the form the sink stores: a CR before an LF is dropped, and where a line
  // starts with two points the first one is dropped. For example "..x" plus CR LF becomes ".x"
  // plus LF.
  std::string out;
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (lineStart && text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') {
      lineStart = false;
      continue;
    }
    out += text[i];
    lineStart = text[i] == '\n';
  }
  return out;
}

// Points at line starts doubled, as the send thread hands text to the client.
std::string Stuffed(const std::string& text) {
  // Doubles a point at the start of the text and after each LF, so a line ".a" becomes "..a".
  // SendAll is handed text already in this form.
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

TEST(SmtpAgainstSmtpSink, MessageArrivesWithItsEnvelope) {
  SmtpSink sink;
  if (!sink.Start()) SKIP_OR_FAIL(sink.Problem());
  // 300 KiB of test text, stuffed as SendAll expects its input.
  const std::string text = Stuffed(Message(300 * 1024, 7));
  {
    net::SmtpClient client("127.0.0.1", "client.test", SmtpOptionsFor(sink.Port()));
    ASSERT_TRUE(client.Connected());
    ASSERT_EQ(client.Status(), 0);
    EXPECT_TRUE(client.MailFrom("Sender <sender@example.org>"));
    // Two recipients in one list, the second with a quoted display name holding a comma. Each must
    // reach the sink as its own recipient, with only the angle address.
    EXPECT_TRUE(client.RcptTo("one@example.org, \"Two, Mr\" <two@example.org>"));
    EXPECT_TRUE(client.SendAll(text.c_str(), net::SmtpClient::DataEnd::End));
    EXPECT_TRUE(client.Quit());
    EXPECT_EQ(client.ReplyCode(), 221);
  }
  const auto dumps = sink.Transactions();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string& dump = dumps[0];
  EXPECT_NE(dump.find("X-Helo-Args: client.test\n"), std::string::npos);
  EXPECT_NE(dump.find("X-Mail-Args: <sender@example.org>\n"), std::string::npos);
  EXPECT_NE(dump.find("X-Rcpt-Args: <one@example.org>\n"), std::string::npos);
  EXPECT_NE(dump.find("X-Rcpt-Args: <two@example.org>\n"), std::string::npos);
  // In the dump the message is followed by one more LF; the whole expected body must appear in it.
  const std::string expected = AsDumped(text) + "\n";
  ASSERT_GE(dump.size(), expected.size());
  EXPECT_TRUE(dump.find(expected) != std::string::npos) << "message text differs";
}

TEST(SmtpAgainstSmtpSink, RefusedRecipientAndDropAfterTheEnd) {
  {
    SmtpSink sink;
    // This sink is started so that it refuses at RCPT: RcptTo must fail with a permanent code of
    // 500 or more.
    if (!sink.Start({"-f", "RCPT"})) SKIP_OR_FAIL(sink.Problem());
    net::SmtpClient client("127.0.0.1", "client.test", SmtpOptionsFor(sink.Port()));
    EXPECT_TRUE(client.MailFrom("sender@example.org"));
    EXPECT_FALSE(client.RcptTo("one@example.org, two@example.org"));
    EXPECT_GE(client.ReplyCode(), 500);
    EXPECT_TRUE(client.Quit());
  }
  {
    SmtpSink sink;
    // This sink drops the connection after the data's end. SendAll leaves the data open, and the
    // separate EndData call must then report failure.
    if (!sink.Start({"-q", "."})) SKIP_OR_FAIL(sink.Problem());
    net::SmtpClient client("127.0.0.1", "client.test", SmtpOptionsFor(sink.Port()));
    EXPECT_TRUE(client.MailFrom("sender@example.org"));
    EXPECT_TRUE(client.RcptTo("one@example.org"));
    EXPECT_TRUE(client.SendAll("Subject: x\r\n\r\nbody", net::SmtpClient::DataEnd::Open));
    EXPECT_FALSE(client.EndData());  // no 250: the message must be sent again
  }
}

}  // namespace
