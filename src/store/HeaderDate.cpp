/*
 * Turns the value of a Date: field into the two list columns and into a local struct tm.
 * ReadDateColumns works from the value's first colon: the hour and minute sit around it, the
 * two-digit year sits just before the hour, and the day and month come from the front of the
 * value. HeaderDateToLocal reads those fixed positions back as numbers, checks their ranges, and
 * lets mktime normalise the result.
 */
#include "store/HeaderDate.h"

#include "store/AsciiCase.h"

namespace store {
namespace {

// Three letters per month, so month m starts at m * 3.
constexpr std::string_view kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits as a number, or -1.
int TwoDigits(char a, char b) { return IsDigit(a) && IsDigit(b) ? (a - '0') * 10 + (b - '0') : -1; }

// The fallback date: tm_year 0 is 1900. The fields are set by hand and are not normalised by
// mktime.
std::tm FirstOf1900() {
  std::tm when{};
  when.tm_year = 0;
  when.tm_mday = 1;
  when.tm_wday = 1;  // a Monday
  when.tm_isdst = -1;
  return when;
}

}  // namespace

bool ReadDateColumns(std::string_view value, std::string& date, std::string& time) {
  date.clear();
  time.clear();
  std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return false;
  // Any position outside the value reads as a blank, so a short value yields blanks instead of a
  // read past its end.
  auto at = [&](std::ptrdiff_t i) { return i >= 0 && std::size_t(i) < value.size() ? value[i] : ' '; };
  const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(colon);

  // For "Mon, 1 Jan 96 9:05:33" the character two before the colon is a blank, so the hour is "9"
  // padded with '0' and the time becomes "09:05".
  bool oneDigitHour = at(c - 2) == ' ';
  std::ptrdiff_t hourStart = oneDigitHour ? c - 1 : c - 2;
  time = {oneDigitHour ? '0' : at(c - 2), at(c - 1), ':', at(c + 1), at(c + 2)};

  // Blanks to the left of the hour are skipped, so the year is the two characters before them:
  // "96".
  std::ptrdiff_t end = hourStart;
  while (end > 0 && at(end - 1) == ' ') --end;
  char year[2] = {at(end - 2), at(end - 1)};

  char day[2] = {' ', ' '};
  std::size_t pos = 0;
  while (pos < value.size() && !IsDigit(value[pos])) ++pos;
  if (pos < value.size()) {
    if (pos + 1 < value.size() && IsDigit(value[pos + 1])) {
      day[0] = value[pos];
      day[1] = value[pos + 1];
      pos += 2;
    } else {
      // A single-digit day is padded with a leading '0': "1" becomes "01".
      day[0] = '0';
      day[1] = value[pos];
      pos += 1;
    }
  }
  while (pos < value.size() && value[pos] == ' ') ++pos;
  int month = 0;
  if (pos + 3 <= value.size()) {
    std::string name = {AsciiUpper(value[pos]), AsciiUpper(value[pos + 1]), AsciiUpper(value[pos + 2])};
    for (int m = 0; m < 12; ++m)
      if (kMonths.substr(m * 3, 3) == name) month = m + 1;
  }
  // When no month name matched, month stays 0 and is written as "00".
  date = {year[0], year[1], '/', char('0' + month / 10), char('0' + month % 10), '/', day[0], day[1]};
  return true;
}

std::tm HeaderDateToLocal(std::string_view value) {
  std::string date, time;
  if (!ReadDateColumns(value, date, time)) {
    // A value with no colon gives the epoch in local time, or 1900 if localtime_r fails.
    std::time_t zero = 0;
    std::tm when{};
    if (::localtime_r(&zero, &when)) return when;
    return FirstOf1900();
  }
  int year = TwoDigits(date[0], date[1]);
  int month = TwoDigits(date[3], date[4]);
  int day = TwoDigits(date[6], date[7]);
  int hour = TwoDigits(time[0], time[1]);
  int minute = TwoDigits(time[3], time[4]);
  // Blanks from ReadDateColumns make TwoDigits return -1, and a month of "00" is 0, so both fail
  // these checks.
  if (year < 0 || month < 1 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return FirstOf1900();
  std::tm when{};
  // Two digits are all the list keeps; mail from before 1970 is not expected.
  when.tm_year = year < 70 ? year + 100 : year;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_isdst = -1;
  // mktime also normalises the fields: 31 February rolls over into March, and the weekday is
  // filled in.
  if (std::mktime(&when) == static_cast<std::time_t>(-1)) return FirstOf1900();
  return when;
}

}  // namespace store
