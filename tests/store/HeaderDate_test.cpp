/*
 * Tests ReadDateColumns, which turns a header date into the lists' "YY/MM/DD" and "HH:MM" columns.
 * An unknown month gives 00, a four-digit year keeps its last two digits, and short values are
 * padded with spaces; a value without a time returns false.
 */
#include <gtest/gtest.h>

#include "store/HeaderDate.h"

namespace {

TEST(ReadDateColumns, ReadsDateAndTimeAsTheListsShowThem) {
  struct Case {
    const char* value;
    bool found;
    const char* date;
    const char* time;
  } cases[] = {
      {"Mon, 1 Jan 96 9:05:33 -0500", true, "96/01/01", "09:05"},
      {"Thu, 7 Dec 1995 14:30:00 +0100", true, "95/12/07", "14:30"},
      {"7 dec 2024  08:15 GMT", true, "24/12/07", "08:15"},
      {"Sun, 31 Foo 99 23:59", true, "99/00/31", "23:59"},
      {"1:", true, "  /00/01", "01:  "},  // short values never read past their end
      {":", true, "  /00/  ", "0 :  "},
      {"Thu, 7 Dec 1995", false, "", ""},
  };
  for (const Case& c : cases) {
    // Presetting "x" and "y" shows that the not-found case empties both outputs.
    std::string date = "x", time = "y";
    EXPECT_EQ(store::ReadDateColumns(c.value, date, time), c.found) << c.value;
    EXPECT_EQ(date, c.date) << c.value;
    EXPECT_EQ(time, c.time) << c.value;
  }
}

}  // namespace
