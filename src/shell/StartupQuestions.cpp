/*
 * Builds the text of the start-up dialogs with printf formatting and picks singular or plural
 * words from the count. It shows the counter question only when the settings ask for it.
 */
#include "shell/StartupQuestions.h"

#include <cstdio>

#include "kit/DialogService.h"

namespace shell {

Question UnsentMailQuestion(long unsent) {
  // 3 gives "There are 3 unsent messages ... queue these"; 0 takes the plural forms too.
  bool one = unsent == 1;
  char text[200];
  std::snprintf(text, sizeof text,
                "There %s %ld unsent message%s in the outbox.  Would you like to queue th%s for sending?",
                one ? "is" : "are", unsent, one ? "" : "s", one ? "is" : "ese");
  return {"Unsent Mail Exists", text};
}

Question RecoveryQuestion(int workFiles) {
  // With 1 the text reads "a message editor opened. 1 temporary work file has been located"; with
  // 2 it reads "some message editors ... 2 temporary work files have".
  bool one = workFiles == 1;
  char text[300];
  std::snprintf(text, sizeof text,
                "Your last Ostrail session apparently terminated with %s message editor%s opened. %d temporary "
                "work file%s been located.  Would you like to attempt a recovery of this work?",
                one ? "a" : "some", one ? "" : "s", workFiles, one ? " has" : "s have");
  return {"Last Session Terminated Abnormally", text};
}

Question CounterMismatchQuestion(int serverCount, int nextIndex) {
  char text[700];
  // The counter shown is one below the next index: serverCount 5 and nextIndex 9 read "holding 5
  // messages" and "set to 8".
  std::snprintf(text, sizeof text,
                "The POP3 Server reports that it is holding %d messages, while the Ostrail last read counter is "
                "set to %d.\n\nIt is suggested that you reset your read-count to 0 to make sure you see all of "
                "your mail.  If you do not do this, your last-read count will be lowered to reflect the POP3 "
                "server's count.\n\nPress OK to reset your last-read counter and read ALL mail for you that the "
                "POP3 server is holding.\n\nPress CANCEL to ignore the problem and force the counters to match.",
                serverCount, nextIndex - 1);
  return {"Last Read Count Inconsistent with POP3 Server's", text};
}

int DecidePopCounter(const UserSettings& settings, int serverCount, int nextIndex) {
  // Without the prompt setting no dialog appears and the counter is reset.
  if (!settings.promptCounterReset) return 0;
  Question q = CounterMismatchQuestion(serverCount, nextIndex);
  int answer = kit::ShowMessage(q.title, q.text, kit::MessageButtons::OkCancel, kit::MessageIcon::Warning,
                                kit::HelpButton::Yes);
  // Any answer other than OK takes the server's count, so Cancel with serverCount 5 gives 5.
  return answer == kit::MBID_OK ? 0 : serverCount;
}

}  // namespace shell
