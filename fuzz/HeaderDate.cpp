// Dates of Date: fields: the list columns and the calendar time read from any value, and the values
// this program writes read back as the moment they name.
#include <cstdint>
#include <cstring>
#include <ctime>

#include "FuzzSupport.h"
#include "store/ComposeHeader.h"
#include "store/HeaderDate.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The values are kept only if they contain a colon: the reading must succeed exactly for such
// values and must leave both texts empty otherwise.
void CheckColumns(std::string_view value) {
  std::string date, time;
  bool read = store::ReadDateColumns(value, date, time);
  FUZZ_CHECK(read == (value.find(':') != std::string_view::npos), "read %d for a value %s a colon", read,
             read ? "without" : "with");
  if (!read) {
    FUZZ_CHECK(date.empty() && time.empty(), "texts left from a value without a time");
    return;
  }
  FUZZ_CHECK(date.size() == 8 && date[2] == '/' && date[5] == '/', "date \"%s\"", date.c_str());
  FUZZ_CHECK(time.size() == 5 && time[2] == ':', "time \"%s\"", time.c_str());
  // The month is taken from the two characters after the first slash, so "24/13/05" gives 13 and
  // fails, while "00" passes.
  int month = (date[3] - '0') * 10 + (date[4] - '0');
  FUZZ_CHECK(IsDigit(date[3]) && IsDigit(date[4]) && month <= 12, "month \"%.2s\"", date.c_str() + 3);
}

void CheckCalendar(std::string_view value) {
  // Any bytes at all must give a calendar time whose fields stay in the ranges strftime and the
  // sort keys expect.
  std::tm when = store::HeaderDateToLocal(value);
  // The result goes to strftime and the sort keys as it is: every field is in its range.
  FUZZ_CHECK(when.tm_mon >= 0 && when.tm_mon <= 11 && when.tm_mday >= 1 && when.tm_mday <= 31 && when.tm_hour >= 0 &&
                 when.tm_hour <= 23 && when.tm_min >= 0 && when.tm_min <= 59 && when.tm_sec >= 0 &&
                 when.tm_sec <= 60 && when.tm_wday >= 0 && when.tm_wday <= 6,
             "calendar time out of range: %d-%d-%d %d:%d:%d", when.tm_year, when.tm_mon, when.tm_mday, when.tm_hour,
             when.tm_min, when.tm_sec);
}

void CheckWrittenDate(std::uint32_t seconds) {
  // 1970 to 2069: what two-digit years can name.
  const std::time_t moment = static_cast<std::time_t>(seconds % 3'155'760'000u);
  std::string value = store::FormatHeaderDate(moment);
  std::tm local{};
  FUZZ_CHECK(::localtime_r(&moment, &local) != nullptr, "no local time");
  char expectedDate[16], expectedTime[16];
  // The expected columns come from the local time in the same yy/mm/dd and HH:MM layout that
  // CheckColumns demands.
  std::strftime(expectedDate, sizeof expectedDate, "%y/%m/%d", &local);
  std::strftime(expectedTime, sizeof expectedTime, "%H:%M", &local);
  std::string date, time;
  FUZZ_CHECK(store::ReadDateColumns(value, date, time), "\"%s\" not read", value.c_str());
  FUZZ_CHECK(date == expectedDate && time == expectedTime, "\"%s\" read as %s %s, not %s %s", value.c_str(),
             date.c_str(), time.c_str(), expectedDate, expectedTime);
  std::tm back = store::HeaderDateToLocal(value);
  // Seconds are left out of the comparison, and only the year down to the minute must match.
  FUZZ_CHECK(back.tm_year == local.tm_year && back.tm_mon == local.tm_mon && back.tm_mday == local.tm_mday &&
                 back.tm_hour == local.tm_hour && back.tm_min == local.tm_min,
             "\"%s\" read back as another moment", value.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size);
  CheckColumns(value);
  CheckCalendar(value);
  std::uint32_t seconds = 0;
  // Up to the first four input bytes form the seconds in host byte order, and shorter input leaves
  // the remaining bytes zero, so an empty input checks the moment 0.
  std::memcpy(&seconds, data, size < sizeof seconds ? size : sizeof seconds);
  CheckWrittenDate(seconds);
  return 0;
}
