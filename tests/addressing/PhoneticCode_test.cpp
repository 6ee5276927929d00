/*
 * Checks PhoneticCode on a table of words. A zero length gives the unpadded code, as "Robert"
 * gives R163, while a nonzero length pads with zeros or cuts to that size, as "Knight" gives N300
 * at 4 and "Robert" gives R1 at 2. Only the first word counts, and Ph/F, K/C and a leading Kn or
 * Wr share codes.
 */
#include <gtest/gtest.h>

#include "addressing/PhoneticCode.h"

namespace {

using addressing::PhoneticCode;

TEST(PhoneticCode, CodesOfWords) {
  struct Case {
    const char* word;
    std::size_t length;
    const char* code;
  } cases[] = {
      {"Phil", 0, "F4"},      {"Fill", 0, "F4"},           {"Karl", 0, "C64"},  {"carl", 0, "C64"},
      {"Knight", 0, "N3"},    {"Knight", 4, "N300"},       {"Wright", 0, "R3"}, {"Jackson", 0, "J25"},
      {"Robert", 0, "R163"},  {"Robert", 2, "R1"},         {"Tschüss", 0, "Z22"},
      {"Phil Collins", 0, "F4"}, {"Phil\nCollins", 0, "F4"}, {"x", 3, "X00"},   {"", 2, "00"},
      {"Kate", 0, "C3"},
  };
  for (const Case& c : cases) EXPECT_EQ(PhoneticCode(c.word, c.length), c.code) << c.word << " " << c.length;
  EXPECT_EQ(addressing::PhoneticFirst("Knight"), 'N');
  EXPECT_EQ(addressing::PhoneticFirst("kate"), 'C');
}

}  // namespace
