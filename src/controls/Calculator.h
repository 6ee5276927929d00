#pragma once
// The programmer's calculator behind the calculator window: a signed 32-bit value entered and shown
// in decimal, hexadecimal, octal or binary, the four arithmetic operators, remainder, bitwise
// and/or/exclusive-or/not, one-bit shifts and sign change, evaluated with multiplicative operators
// before additive ones. Keys are numbered as the window's buttons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controls {

enum CalcKey : int {
  CK_DIGIT_0 = 257,  // digits 0-9 are 257-266, A-F 267-272
  CK_ADD = 273,
  CK_SUB = 274,
  CK_MUL = 275,
  CK_DIV = 276,
  CK_MOD = 277,
  CK_AND = 278,
  CK_OR = 279,
  CK_XOR = 280,
  CK_SHL = 281,
  CK_SHR = 282,
  CK_NEG = 283,
  CK_CE = 284,
  CK_EQUALS = 285,
  CK_DECIMAL = 286,  // the radix buttons
  CK_HEX = 287,
  CK_OCTAL = 288,
  CK_BINARY = 289,
  CK_BACKSPACE = 291,
  CK_CLEAR_ALL = 292,
  CK_NOT = 293,
};

inline constexpr const char* kDivideByZero = "Attempt to divide by 0";

class Calculator {
 public:
  std::int32_t Value() const { return m_value; }
  int Radix() const { return m_radix; }
  // 10, 16, 8 or 2; anything else is ignored. The value stays and is shown in the new radix.
  void SetRadix(int radix);
  // Whether the digit's button works in the present radix.
  bool DigitEnabled(int digit) const { return digit >= 0 && digit < m_radix; }

  // Presses one key. Returns the error to show when the key's operation was refused (a division
  // or remainder by 0, which leaves 0); keys that do not apply now are ignored.
  std::optional<std::string> Press(int key);

  // The value in the present radix: signed in decimal, the 32 bits unsigned in the others,
  // hexadecimal digits in upper case.
  std::string Display() const;

  // The key a typed character presses, or 0.
  static int KeyOfChar(char c);

 private:
  struct Node {
    bool isOperator;
    std::int32_t value;  // the operand, or the operator's key
  };
  // Pops operand a, an operator and operand c and makes c op a the value; false (nothing changed)
  // when the stack does not end that way. A refused division sets `error`.
  bool Reduce(std::optional<std::string>& error);
  void PushOperand(std::int32_t value);

  std::int32_t m_value = 0;
  int m_radix = 10;
  bool m_entering = false;
  int m_lastKey = 0;
  std::vector<Node> m_stack;
};

}  // namespace controls
