/*
 * Builds a time-of-day format from the current locale's T_FMT string and turns the program's
 * width-digit format codes into strftime codes. LocalTimeFormat's result is meant for FormatTime,
 * which rewrites the "%1" and "%2" codes and then makes one strftime call.
 */
#include "store/TimeFormat.h"

#include <langinfo.h>

namespace store {

std::string LocalTimeFormat() {
  std::string timeFormat = ::nl_langinfo(T_FMT);
  bool twelveHour = timeFormat.find("%I") != std::string::npos || timeFormat.find("%l") != std::string::npos ||
                    timeFormat.find("%r") != std::string::npos || timeFormat.find("%p") != std::string::npos;
  // The separator is whatever follows the hour field in the locale's own format.
  std::string separator = ":";
  // For T_FMT "%H:%M:%S" the hour field at 0 is followed by ":" up to the next "%" at 3, so the
  // separator is ":". An hour field last in the string, or directly followed by "%", keeps the
  // default.
  for (std::size_t i = 0; i + 2 < timeFormat.size(); ++i) {
    if (timeFormat[i] == '%' && std::string("HIlk").find(timeFormat[i + 1]) != std::string::npos) {
      std::size_t end = timeFormat.find('%', i + 2);
      if (end != std::string::npos && end > i + 2) separator = timeFormat.substr(i + 2, end - i - 2);
      break;
    }
  }
  // For "%I:%M:%S %p" this gives "%2I:%2M %p".
  return twelveHour ? "%2I" + separator + "%2M %p" : "%2H" + separator + "%2M";
}

std::string FormatTime(const std::string& format, const std::tm& when) {
  // Turn the width codes into strftime's own and format the rest as it stands.
  std::string plain;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%2X" becomes plain "%X". "%1d" and "%1I" become the GNU no-padding forms "%-d" and "%-I".
    // Any other "%1" field loses its digit. For example, "%1d.%2M" becomes "%-d.%M".
    if (format[i] == '%' && i + 2 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2')) {
      char field = format[i + 2];
      if (format[i + 1] == '1' && (field == 'd' || field == 'I')) {
        plain += "%-";
        plain += field;
      } else {
        plain += '%';
        plain += field;
      }
      i += 2;
      continue;
    }
    // "%%" is copied as a pair so that its second "%" is not taken as the start of a width code:
    // "%%2H" prints a literal "%2H".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      plain += "%%";
      ++i;
      continue;
    }
    plain += format[i];
  }
  char buffer[512];
  // strftime returns 0 when its result does not fit in 512 bytes, so an over-long result comes
  // back empty.
  std::size_t n = plain.empty() ? 0 : std::strftime(buffer, sizeof buffer, plain.c_str(), &when);
  return std::string(buffer, n);
}

}  // namespace store
