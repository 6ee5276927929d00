#pragma once
// The local time-of-day format and a formatter for the program's date-time format codes.
//
// Format codes: those of strftime, plus a width digit after "%" for numeric fields: "%2H", "%2M",
// "%2I" (two digits, zero-padded), "%1d" and "%1I" (day and 12-hour hour without padding).
#include <ctime>
#include <string>

namespace store {

// "%2H %2M" for a 24-hour clock, "%2I %2M %p" otherwise, with the blank between hour and minute
// replaced by the locale's time separator.
std::string LocalTimeFormat();

std::string FormatTime(const std::string& format, const std::tm& when);

}  // namespace store
