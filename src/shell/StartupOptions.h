#pragma once
// Values set from the command line before the main window exists, and the program-wide switch for
// automatic (unattended) work.
//
// Options begin with "/" or "-"; the next character, in any letter case, selects one and the rest of
// the argument is its value: "-" minimised, F font size, I program profile, L trace log, M user
// profile, P POP3 port, S no automatic work, T no tool bar, V no formatted printing. Anything else is
// ignored.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "store/StoreLayout.h"

namespace shell {

struct StartupOptions {
  bool traceLog = false;
  bool startMinimised = false;
  std::uint16_t popPort = 110;
  std::uint16_t fontSize = 0;  // 0: the toolkit's default
  bool fontSizeGiven = false;
  bool noToolbar = false;
  bool noRtfViewer = false;
  bool automaticWork = true;
  std::string programProfile{store::kProgramProfile};
  std::string userProfileFile{store::kDefaultUserProfile};
};

StartupOptions ParseCommandLine(const std::vector<std::string>& args);

// Whether background threads may start work on their own (checks, queueing). Switched off while the
// settings record is replaced or the POP3 counter is being decided.
extern std::atomic<bool> automaticWork;

// Switches automatic work off for a scope and restores what it was.
class AutomaticWorkPause {
 public:
  AutomaticWorkPause() : m_was(automaticWork.exchange(false)) {}
  ~AutomaticWorkPause() { automaticWork.store(m_was); }
  AutomaticWorkPause(const AutomaticWorkPause&) = delete;
  AutomaticWorkPause& operator=(const AutomaticWorkPause&) = delete;

 private:
  bool m_was;
};

}  // namespace shell
