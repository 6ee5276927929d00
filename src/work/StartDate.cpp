/*
 * Converts centisecond timestamps to and from the eight-byte start date block and formats them as
 * text, all in the process's local time zone through localtime_r and mktime. Whole seconds come
 * from when / 100 and the hundredths from when % 100, and decoding adds the hundredths back the
 * same way.
 */
#include "work/StartDate.h"

#include <cstdio>
#include <ctime>

namespace work {

shell::SmtpDate EncodeStartDate(Centiseconds when) {
  const std::time_t t = static_cast<std::time_t>(when / 100);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  // The year 2024 is 0x07E8, so byte 6 gets 0xE8 and byte 7 gets 0x07; a when ending in 37 stores
  // 37 hundredths.
  return {static_cast<std::uint8_t>(tm.tm_hour), static_cast<std::uint8_t>(tm.tm_min),
          static_cast<std::uint8_t>(tm.tm_sec),  static_cast<std::uint8_t>(when % 100),
          static_cast<std::uint8_t>(tm.tm_mday), static_cast<std::uint8_t>(tm.tm_mon + 1),
          static_cast<std::uint8_t>(year & 0xFF), static_cast<std::uint8_t>(year >> 8)};
}

std::optional<Centiseconds> DecodeStartDate(const shell::SmtpDate& s) {
  const int year = s[6] | (s[7] << 8);
  if (s[0] > 23 || s[1] > 59 || s[2] > 59 || s[3] > 99 || s[4] < 1 || s[4] > 31 || s[5] < 1 || s[5] > 12 ||
      year < 1980 || year > 9999)
    return std::nullopt;
  std::tm tm{};
  tm.tm_hour = s[0];
  tm.tm_min = s[1];
  tm.tm_sec = s[2];
  tm.tm_mday = s[4];
  tm.tm_mon = s[5] - 1;
  tm.tm_year = year - 1900;
  // A value of -1 lets mktime work out for itself whether summer time applies on the given date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<Centiseconds>(t) * 100 + s[3];
}

std::string StartDateText(Centiseconds when) {
  const std::time_t t = static_cast<std::time_t>(when / 100);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  std::snprintf(text + n, sizeof text - n, ".%02d", static_cast<int>(when % 100));
  return text;
}

}  // namespace work
