#pragma once
// The main window's titles: the clock title and the new-mail count.
#include <ctime>
#include <string>

namespace shell {

inline constexpr const char* kProgramTitle = "Ostrail";

// "Ostrail - Saturday, December 12 2026  16:46 " in the local time format.
std::string ClockTitle(std::time_t now);

// Follows UM_NEWMAILCOUNT: what the frame shows for a count.
class NewMailCount {
 public:
  struct Change {
    bool changed = false;      // nothing to do when false
    bool showCount = false;    // title "Ostrail\nNew: n"; otherwise restore the clock title
    bool flash = false;        // the count went from 0 to more
    bool rose = false;         // more new mail than before: worth announcing on the desktop
    std::string countTitle;
  };
  Change Update(long count, bool showNewCount);
  long Last() const { return m_last; }

 private:
  long m_last = 0;
};

}  // namespace shell
