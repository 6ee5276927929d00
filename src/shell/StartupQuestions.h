#pragma once
// The questions asked once the main window is up, and the POP3 counter decision.
#include <string>

#include "shell/UserSettings.h"

namespace shell {

struct Question {
  std::string title;
  std::string text;
};

// "There is 1 unsent message ... queue this" / "There are N unsent messages ... queue these".
Question UnsentMailQuestion(long unsent);

// Asked once for all editor work files left by a session that ended abnormally.
Question RecoveryQuestion(int workFiles);

// The server holds `serverCount` messages while our next message number is `nextIndex`.
Question CounterMismatchQuestion(int serverCount, int nextIndex);

// Decides the new POP3 read counter: asks when `promptCounterReset` is set (OK resets to 0, Cancel
// takes the server's count), else resets to 0.
int DecidePopCounter(const UserSettings& settings, int serverCount, int nextIndex);

}  // namespace shell
