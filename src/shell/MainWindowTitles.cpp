/*
 * Builds the clock title and turns new-mail counts into title changes. NewMailCount keeps the last
 * count, so a repeated count changes nothing.
 */
#include "shell/MainWindowTitles.h"

#include "store/TimeFormat.h"

namespace shell {

std::string ClockTitle(std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  std::string when = store::FormatTime("%A, %B %1d %Y  " + store::LocalTimeFormat(), local);
  return std::string(kProgramTitle) + " - " + when + " ";
}

NewMailCount::Change NewMailCount::Update(long count, bool showNewCount) {
  Change change;
  if (count == m_last) return change;
  change.changed = true;
  if (count > 0 && showNewCount) {
    change.showCount = true;
    change.countTitle = std::string(kProgramTitle) + "\nNew: " + std::to_string(count);
  }
  // For example, 0 → 3 flashes and rises, while 3 → 1 does neither but still changes the title.
  change.flash = m_last == 0 && count != 0;
  change.rose = count > m_last;
  m_last = count;
  return change;
}

}  // namespace shell
