/*
 * Checks the key-driven integer calculator with no window. Type turns a key string into key codes,
 * passes each to Press, keeps any error text Press returns and finally reads Display. A fresh
 * Calculator for each case keeps state from leaking between cases.
 */
#include <gtest/gtest.h>

#include "controls/Calculator.h"

namespace {

using controls::Calculator;

// What one key sequence leaves behind: the final display and every error, in order.
struct Outcome {
  std::string display;
  std::vector<std::string> errors;
};

// Types the keys as a user would on the keyboard; "D", "H", "O", "B" pick the radix, "N" is the
// sign change, "C" is CE, "K" backspace and "X" clear all.
Outcome Type(const std::string& keys, Calculator& calc) {
  Outcome out;
  for (char c : keys) {
    // Characters other than the listed letters go through KeyOfChar, which maps digits and
    // operator signs to their keys.
    int key = c == 'D'   ? controls::CK_DECIMAL
              : c == 'H' ? controls::CK_HEX
              : c == 'O' ? controls::CK_OCTAL
              : c == 'B' ? controls::CK_BINARY
              : c == 'N' ? controls::CK_NEG
              : c == 'C' ? controls::CK_CE
              : c == 'K' ? controls::CK_BACKSPACE
              : c == 'X' ? controls::CK_CLEAR_ALL
                         : Calculator::KeyOfChar(c);
    // Press returns an error text only when a key is refused, such as a division by zero.
    if (auto error = calc.Press(key)) out.errors.push_back(*error);
  }
  out.display = calc.Display();
  return out;
}

TEST(Calculator, EvaluatesKeySequences) {
  const std::vector<std::string> none;
  const std::vector<std::string> divide{controls::kDivideByZero};
  // Worked examples: 1+2*3*4= computes 2*3*4 first and gives 25; 0-7=/2= divides -7 by 2 and
  // truncates to -3; H80000000/FFFFFFFF= divides the smallest 32-bit value by -1 and shows the
  // wrapped 80000000; 8/0+1= refuses the division, goes on from 0 and ends at 1.
  struct Case {
    const char* name;
    std::string keys;
    std::string display;
    std::vector<std::string> errors;
  } cases[] = {
      {"multiplication before addition", "1+2*3=", "7", none},
      {"left to right when the first binds tighter", "2*3+4=", "10", none},
      {"chained products", "1+2*3*4=", "25", none},
      {"a second operator after the first is ignored", "6*+2=", "12", none},
      {"an operator before any digit is ignored", "+5=", "5", none},
      {"remainder", "17%5=", "2", none},
      {"division truncates toward zero", "0-7=/2=", "-3", none},
      {"division by zero is refused and leaves 0", "7/0=", "0", divide},
      {"remainder by zero is refused the same way", "7%0=", "0", divide},
      {"division by zero inside a chain", "8/0+1=", "1", divide},
      {"smallest value divided by -1 wraps instead of trapping", "H80000000/FFFFFFFF=", "80000000", none},
      {"smallest value remainder -1", "H80000000%FFFFFFFF=", "0", none},
      {"overflow wraps", "2147483647+1=", "-2147483648", none},
      {"bitwise operators", "12&10=", "8", none},
      {"or and exclusive or", "12|3^1=", "14", none},
      {"shifts and not", "5<<>!", "-11", none},
      {"sign change", "5N", "-5", none},
      {"sign change of the smallest value", "H80000000NDN", "-2147483648", none},
      {"negative numbers in hexadecimal are their 32 bits", "0-1=H", "FFFFFFFF", none},
      {"binary keeps only 0 and 1", "B1021=", "101", none},
      {"decimal ignores hex digits", "1a2", "12", none},
      {"hexadecimal in upper case", "Hff", "FF", none},
      {"radix change shows the same value", "255H", "FF", none},
      {"octal", "O777", "777", none},
      {"backspace drops the last digit", "123K", "12", none},
      {"clear all", "1+2X3=", "3", none},
      {"CE zeroes the entry", "5+3C4=", "9", none},
      {"CE with nothing entered drops the operator", "5+C=", "5", none},
      {"equals twice", "2*3==", "6", none},
      {"operator right after equals continues from the result", "2*3=+1=", "7", none},
      {"equals with a dangling operator", "2*3+=", "6", none},
      {"many digits wrap in 32 bits", "99999999999999999999", "1661992959", none},
  };
  for (const Case& c : cases) {
    Calculator calc;
    Outcome out = Type(c.keys, calc);
    EXPECT_EQ(out.display, c.display) << c.name;
    EXPECT_EQ(out.errors, c.errors) << c.name;
  }
}

TEST(Calculator, RadixEnablesItsDigits) {
  // One Calculator serves all cases, so each radix key must also re-enable digits that the
  // previous radix turned off.
  Calculator calc;
  struct Case {
    int radixKey;
    int enabledUpTo;  // digits below this are enabled, the rest not
  } cases[] = {{controls::CK_BINARY, 2}, {controls::CK_OCTAL, 8}, {controls::CK_DECIMAL, 10}, {controls::CK_HEX, 16}};
  for (const Case& c : cases) {
    calc.Press(c.radixKey);
    for (int d = 0; d < 16; ++d) EXPECT_EQ(calc.DigitEnabled(d), d < c.enabledUpTo) << c.radixKey << " digit " << d;
  }
}

}  // namespace
