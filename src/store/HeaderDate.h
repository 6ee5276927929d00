#pragma once
// Reading the date and time of a Date: field the way the mail lists show them.
#include <ctime>
#include <string>
#include <string_view>

namespace store {

// From a Date: value such as "Mon, 1 Jan 96 9:05:33 -0500": `date` becomes "96/01/01" (two-digit
// year, month, day) and `time` "09:05". The time of day is found by the value's first ":"; the year
// is the two characters before the hour; the day is the first number; the month is the name after
// the day ("00" when none matches). Characters the value lacks come out as blanks. Returns false,
// with both texts left empty, when the value has no ":".
bool ReadDateColumns(std::string_view value, std::string& date, std::string& time);

// The same date as a local calendar time (seconds 0, the zone ignored; two-digit years 70-99 are
// 19xx, 00-69 20xx). A value without a time of day gives 0; an unusable date 1 January 1900.
std::tm HeaderDateToLocal(std::string_view value);

}  // namespace store
