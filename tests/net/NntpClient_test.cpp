/*
 * Runs NntpClient against a ScriptedServer on the loopback interface. The server plays a fixed
 * list of steps: lines to send, commands to expect, waits for a read, or hanging silent. Greeting
 * builds the opening every client goes through after the server's greeting line. The tests cover
 * the greeting and group ranges, retrieving articles into the trace until the terminating line,
 * and servers that refuse or say nothing. Most tests end by requiring Finish to return an empty
 * list.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>

#include "net/NntpClient.h"
#include "support/LoopbackOptions.h"
#include "support/ScriptedServer.h"
#include "support/TraceCapture.h"

using namespace std::chrono_literals;
using testing_support::ScriptedServer;
using S = testing_support::ScriptedServer;
using net::NntpClient;

namespace {

// Five seconds unless a test needs a shorter wait, such as the silent server.
net::ClientOptions OptionsFor(const ScriptedServer& server, std::chrono::milliseconds timeout = 5s) {
  return testing_support::OptionsForPort(server.Port(), timeout);
}

// After the greeting the client is expected to send a probe command "XXX", which is answered 500,
// and then "mode reader", which is answered 200. The test's own steps follow.
std::vector<S::Step> Greeting(const std::string& greeting, std::vector<S::Step> rest) {
  std::vector<S::Step> steps{S::Send(greeting), S::Expect("XXX"), S::Send("500 what?\r\n"),
                             S::Expect("mode reader"), S::Send("200 reader\r\n")};
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

TEST(NntpClient, GreetingWithoutPostingAndAGroupsRange) {
  ScriptedServer server(Greeting("201 news.example ready (no posting)\r\n",
                                 {S::Expect("GROUP comp.lang.c"), S::Send("211 5 10 14 comp.lang.c\r\n"),
                                  S::Expect("GROUP alt.none"), S::Send("411 no such group\r\n"),
                                  S::Expect("QUIT"), S::Send("205 bye\r\n")}));
  NntpClient client("127.0.0.1", OptionsFor(server));
  ASSERT_TRUE(client.Connected());
  // A 201 greeting, meaning no posting, still leaves the status at 0.
  EXPECT_EQ(client.Status(), 0);
  EXPECT_EQ(client.GreetingCode(), 201);
  ASSERT_TRUE(client.Group("comp.lang.c"));
  EXPECT_EQ(client.ArticleCount(), 5);
  EXPECT_EQ(client.FirstArticle(), 10);
  EXPECT_EQ(client.LastArticle(), 14);
  // The range 10 to 14 holds 14 - 10 + 1 = 5 numbers.
  EXPECT_EQ(client.RangeSize(), 5);
  long numbers[8] = {};
  // A null array of size zero gets nothing and returns false.
  EXPECT_FALSE(client.ArticleNumbers(nullptr, 0));
  ASSERT_TRUE(client.ArticleNumbers(numbers, 3));  // never more than the array holds
  // Asking for 3 fills 10, 11 and 12 and leaves the fourth slot at its zero.
  EXPECT_EQ(numbers[2], 12);
  EXPECT_EQ(numbers[3], 0);
  EXPECT_FALSE(client.Group("alt.none"));
  // A failed GROUP resets the count to -1.
  EXPECT_EQ(client.ArticleCount(), -1);
  EXPECT_TRUE(client.Quit());
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
}

TEST(NntpClient, ArticleGoesToTheTraceUpToTheTerminatingLine) {
  testing_support::TraceCapture trace;
  // The ARTICLE reply ends in a block that holds only the point, and the line end follows in a
  // separate send. The 430 for HEAD makes that retrieval fail.
  ScriptedServer server(Greeting("200 ok\r\n", {S::Expect("BODY 12"), S::Send("222 12 <id@x> body\r\nshort body\r\n.\r\n"),
                                                S::Expect("ARTICLE 13"), S::Send("220 13 <id2@x>\r\nFrom: x\r\n\r\nsplit\r\n."),
                                                S::Send("\r\n"), S::Expect("HEAD 14"), S::Send("430 no such article\r\n"),
                                                S::Hang()}));
  NntpClient client("127.0.0.1", OptionsFor(server, 2s));
  // The whole body came with the reply: the end is seen without waiting for another block.
  EXPECT_TRUE(client.GetArticle(12, NntpClient::kBody));
  EXPECT_TRUE(client.GetArticle(13, NntpClient::kWhole));
  EXPECT_FALSE(client.GetArticle(14, NntpClient::kHead));
  // kNone succeeds with no exchange, and the script has no step for article 15.
  EXPECT_TRUE(client.GetArticle(15, NntpClient::kNone));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_NE(trace.Text().find("short body"), std::string::npos);
  EXPECT_NE(trace.Text().find("-> End of messages !!"), std::string::npos);
}

TEST(NntpClient, ArticleEndsOnlyAtALineHoldingJustThePoint) {
  testing_support::TraceCapture trace;
  // The body arrives in blocks. A tab-bounded point, and a point that starts the line ".x", end
  // nothing. The bare-LF ".\n" ends the article, and "223 next" in the same block is left for
  // GetReply.
  ScriptedServer server(Greeting("200 ok\r\n", {S::Expect("BODY 12"), S::Send("222 12 <id@x> body\r\n"), S::AwaitRead(),
                                                S::Send("col\t.\t"), S::AwaitRead(), S::Send("col\r\n."), S::AwaitRead(),
                                                S::Send("x\r\nlast\n.\n223 next\r\n"), S::Expect("HEAD 13"),
                                                S::Send("221 13 <id2@x>\r\n.\r\n"), S::Hang()}));
  NntpClient client("127.0.0.1", OptionsFor(server, 2s));
  EXPECT_TRUE(client.GetArticle(12, NntpClient::kBody));
  // The reply after the end is read as such (and not the rest of the article).
  EXPECT_TRUE(client.GetReply());
  EXPECT_EQ(client.ReplyCode(), 223);
  EXPECT_TRUE(client.GetArticle(13, NntpClient::kHead));
  EXPECT_EQ(server.Finish(), std::vector<std::string>{});
  EXPECT_NE(trace.Text().find("last"), std::string::npos);
}

TEST(NntpClient, RefusedGreetingAndSilentServer) {
  {
    // A 400 greeting is a refusal, so the status is -1 from the start.
    ScriptedServer server({S::Send("400 service unavailable\r\n"), S::Hang()});
    NntpClient client("127.0.0.1", OptionsFor(server));
    EXPECT_EQ(client.Status(), -1);
  }
  {
    ScriptedServer server({S::Hang()});
    // A server that never speaks makes the 200 ms timeout expire, leaving both the status and the
    // reply code at -1.
    NntpClient client("127.0.0.1", OptionsFor(server, 200ms));
    EXPECT_EQ(client.Status(), -1);
    EXPECT_EQ(client.ReplyCode(), -1);
  }
}

}  // namespace
