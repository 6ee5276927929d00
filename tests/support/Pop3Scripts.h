#pragma once
// Scripted POP3 conversations of the shape a check has, for tests of checks through a whole
// window or through the mail service.
#include <string>
#include <vector>

#include "support/ScriptedServer.h"

namespace testing_support {

// A POP3 session: greeting and log-in (user "ann" unless named), the given steps, then the farewell.
inline std::vector<ScriptedServer::Step> Pop3Session(std::vector<ScriptedServer::Step> middle,
                                                     const std::string& user = "ann",
                                                     const std::string& password = "pw") {
  using S = ScriptedServer;
  std::vector<S::Step> steps{S::Send("+OK ready\r\n"), S::Expect("USER " + user), S::Send("+OK\r\n"),
                             S::Expect("PASS " + password), S::Send("+OK in\r\n")};
  steps.insert(steps.end(), middle.begin(), middle.end());
  steps.push_back(S::Expect("QUIT"));
  steps.push_back(S::Send("+OK bye\r\n"));
  return steps;
}

// What a check of a server holding `onServer` messages asks of a client whose counter says it has
// read `read` of them; message n has the subject "n<n>".
inline std::vector<ScriptedServer::Step> NewMessages(int onServer, int read, const std::string& user = "ann",
                                                     const std::string& password = "pw") {
  using S = ScriptedServer;
  std::string listing;
  for (int i = 1; i <= onServer; ++i) listing += std::to_string(i) + " uid" + std::to_string(i) + "\r\n";
  std::vector<S::Step> steps{S::Expect("STAT"), S::Send("+OK " + std::to_string(onServer) + " 100\r\n"),
                             S::Expect("UIDL"), S::Send("+OK\r\n" + listing + ".\r\n")};
  for (int i = read + 1; i <= onServer; ++i) {
    steps.push_back(S::Expect("RETR " + std::to_string(i)));
    steps.push_back(S::Send("+OK\r\nSubject: n" + std::to_string(i) + "\r\n\r\nbody\r\n.\r\n"));
  }
  return Pop3Session(steps, user, password);
}

}  // namespace testing_support
