#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>

#include "net/SmtpClient.h"
#include "support/LoopbackOptions.h"
#include "support/ScriptedServer.h"

using namespace std::chrono_literals;
using testing_support::ScriptedServer;
using S = testing_support::ScriptedServer;
using net::SmtpClient;

namespace {

net::ClientOptions OptionsFor(const ScriptedServer& server, std::chrono::milliseconds timeout = 5s) {
  return testing_support::OptionsForPort(server.Port(), timeout);
}

// The greeting has three lines, and the first two carry a hyphen after the code, so the client has
// to read on to the line with a space before it sends NOOP; the caller's steps follow the HELO
// reply.
std::vector<S::Step> Greeting(std::vector<S::Step> rest) {
  std::vector<S::Step> steps{S::Send("220-mail.example ESMTP\r\n220-second line\r\n220 ready\r\n"),
                             S::Expect("NOOP"), S::Send("250 2.0.0 Ok\r\n"),
                             S::Expect("HELO client.example"), S::Send("250 mail.example\r\n")};
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

TEST(SmtpClient, TransactionSendsEveryCommandInOrderAndTheTextUnchanged) {
  // The text already starts a line with two dots and has no trailing CRLF; the last check requires
  // it to arrive byte for byte with only CRLF, dot, CRLF appended.
  const std::string text = "From: a@x.org\r\nSubject: hi\r\n\r\n..stuffed by the caller\r\nbody";
  ScriptedServer server(Greeting({
      S::Expect("MAIL FROM:<a@x.org>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<b@y.org>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<jd@y.org>"), S::Send("250 ok\r\n"),
      S::Expect("RCPT TO:<c@z.org>"), S::Send("250-first\r\n250 ok\r\n"),
      S::Expect("DATA"), S::Send("354 go ahead\r\n"),
      S::ReceiveData(), S::Send("250 queued\r\n"),
      S::Expect("RSET"), S::Send("250 reset\r\n"),
      S::Expect("QUIT"), S::Send("221 bye\r\n"),
  }));
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
  ASSERT_TRUE(client.Connected());
  EXPECT_EQ(client.Status(), 0);
  // The server expects only the bare address in angle brackets, though MailFrom is given a display
  // name.
  EXPECT_TRUE(client.MailFrom("Ann Example <a@x.org>"));
  EXPECT_TRUE(client.RcptTo("b@y.org, \"Doe, John\" <jd@y.org>, c@z.org (Mr C, Esq.)"));
  EXPECT_EQ(client.ReplyCode(), 250);
  EXPECT_TRUE(client.SendAll(text.c_str(), SmtpClient::DataEnd::End));
  EXPECT_TRUE(client.Rset());
  EXPECT_TRUE(client.Quit());
  // An empty result from Finish is required once the full script has run.
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_EQ(server.Data(), text + "\r\n.\r\n");
}

TEST(SmtpClient, RefusedRecipientStopsTheList) {
  // After the 550 the server hangs, so if a third RCPT were sent the last received line would
  // change.
  ScriptedServer server(Greeting({S::Expect("RCPT TO:<a@x>"), S::Send("250 ok\r\n"), S::Expect("RCPT TO:<b@x>"),
                                  S::Send("550 no such user\r\n"), S::Hang()}));
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
  EXPECT_FALSE(client.RcptTo("a@x, b@x, c@x"));
  EXPECT_EQ(client.ReplyCode(), 550);
  server.Finish();
  EXPECT_EQ(server.Lines().back(), "RCPT TO:<b@x>");
}

TEST(SmtpClient, AddressesThatDoNotFitOrCarryLineBreaksOrNulsAreRefusedUnsent) {
  ScriptedServer server(Greeting({S::Hang()}));
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
  // 250 characters plus the domain make a 262-character address, which must be refused without
  // sending anything.
  const std::string longAddress = std::string(250, 'l') + "@example.org";
  EXPECT_FALSE(client.RcptTo(longAddress));
  // A CRLF inside the address would end the command line and start a second command.
  EXPECT_FALSE(client.RcptTo("a@x>\r\nRCPT TO:<evil@x"));
  EXPECT_FALSE(client.MailFrom("a@x>\r\nRCPT TO:<evil@x"));
  // The length argument of 5 keeps the NUL inside the string, where a constructor taking only a
  // char pointer would stop at it.
  EXPECT_FALSE(client.RcptTo(std::string("a@x\0y", 5)));
  EXPECT_FALSE(client.MailFrom(std::string("a@x\0y", 5)));
  server.Finish();
  EXPECT_EQ(server.Lines().size(), 2u);  // NOOP and HELO only
}

TEST(SmtpClient, DropAfterTheTerminatingPointIsNoSuccess) {
  // The server takes the data and closes without a reply, so EndData gets no 250 and must fail.
  ScriptedServer server(Greeting({S::Expect("DATA"), S::Send("354 go\r\n"), S::ReceiveData(), S::Close()}));
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
  ASSERT_TRUE(client.Data());
  ASSERT_TRUE(client.SendText("Subject: x\r\n\r\nbody"));
  EXPECT_FALSE(client.EndData());
}

TEST(SmtpClient, FailedGreetingOrHeloSetsTheStatus) {
  {
    // A 554 greeting leaves the TCP connection up, but Status becomes -1 and the code stays
    // readable.
    ScriptedServer server({S::Send("554 go away\r\n"), S::Hang()});
    SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.Status(), -1);
    EXPECT_EQ(client.ReplyCode(), 554);
  }
  {
    ScriptedServer server({S::Send("220 hi\r\n"), S::Expect("NOOP"), S::Send("250 ok\r\n"),
                           S::Expect("HELO client.example"), S::Send("501 bad name\r\n"), S::Hang()});
    SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
    EXPECT_EQ(client.Status(), -1);
  }
  {
    net::ClientOptions options;
    // When the service lookup yields Unknown, the client ends up unconnected.
    options.lookupService = [](const std::string&, const std::string&) { return net::Service::Unknown(); };
    SmtpClient client("127.0.0.1", "client.example", options);
    EXPECT_FALSE(client.Connected());
  }
}

TEST(SmtpClient, OverLongReplyLineIsCutAndTheNextReplyStillReads) {
  // The reply line is 904 characters plus CRLF. LastReply keeps 511 of them, and the rest of that
  // line must not be taken as the RCPT reply.
  ScriptedServer server(Greeting({S::Expect("MAIL FROM:<a@x>"), S::Send("250 " + std::string(900, 'k') + "\r\n"),
                                  S::Expect("RCPT TO:<b@x>"), S::Send("250 ok\r\n"), S::Hang()}));
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server));
  EXPECT_TRUE(client.MailFrom("a@x"));
  EXPECT_EQ(std::string(client.LastReply()).size(), 511u);
  EXPECT_TRUE(client.RcptTo("b@x"));
  // The carriage return stays in LastReply, as it does in RecvLine.
  EXPECT_STREQ(client.LastReply(), "250 ok\r");
}

TEST(SmtpClient, SilentServerEndsTheCommandAtTheTimeOut) {
  ScriptedServer server(Greeting({S::Expect("DATA"), S::Hang()}));
  // The 300 ms option time-out bounds the DATA wait here, so the test ends long before
  // kDataStartTimeout.
  SmtpClient client("127.0.0.1", "client.example", OptionsFor(server, 300ms));
  EXPECT_FALSE(client.Data());
  EXPECT_EQ(client.Status(), -1);
}

TEST(SmtpClient, ProtocolTimeOutsAreTheRfcMinimums) {
  EXPECT_EQ(SmtpClient::kGreetingTimeout, 5min);
  EXPECT_EQ(SmtpClient::kCommandTimeout, 5min);
  EXPECT_EQ(SmtpClient::kDataStartTimeout, 2min);
  EXPECT_EQ(SmtpClient::kDataBlockTimeout, 3min);
  EXPECT_EQ(SmtpClient::kDataEndTimeout, 10min);
}

}  // namespace
