/*
 * Runs the calculator one key at a time. Digits build m_value in the current radix, while operator
 * keys push the value and the operator onto m_stack. Reduce folds the top operand, operator and
 * operand into m_value. Equals folds the stack from the top down and then clears it, so 2+3*4
 * keeps 2+3 waiting until equals and gives 14.
 */
#include "controls/Calculator.h"

namespace controls {
namespace {

bool IsHigh(int key) { return key == CK_MUL || key == CK_DIV || key == CK_MOD || key == CK_AND; }
bool IsLow(int key) { return key == CK_ADD || key == CK_SUB || key == CK_OR || key == CK_XOR; }

// Arithmetic wraps around in 32 bits like the machine's registers; none of it may be undefined.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

void Calculator::SetRadix(int radix) {
  if (radix == 10 || radix == 16 || radix == 8 || radix == 2) m_radix = radix;
}

void Calculator::PushOperand(std::int32_t value) {
  // Two operands never stand side by side (a "CE" may have dropped the operator between them):
  // the newer one takes the place of the older.
  if (!m_stack.empty() && !m_stack.back().isOperator)
    m_stack.back().value = value;
  else
    m_stack.push_back({false, value});
}

// `a` is the right-hand operand on top and `c` the left one. The triple is dropped before
// computing, and Wrap folds the 64-bit result back, so 2147483647 + 1 becomes -2147483648.
bool Calculator::Reduce(std::optional<std::string>& error) {
  const std::size_t n = m_stack.size();
  if (n < 3 || m_stack[n - 1].isOperator || !m_stack[n - 2].isOperator || m_stack[n - 3].isOperator) return false;
  const std::int64_t a = m_stack[n - 1].value;
  const int op = m_stack[n - 2].value;
  const std::int64_t c = m_stack[n - 3].value;
  m_stack.resize(n - 3);
  std::int64_t r = 0;
  switch (op) {
    case CK_ADD:
      r = c + a;
      break;
    case CK_SUB:
      r = c - a;
      break;
    case CK_MUL:
      r = c * a;
      break;
    case CK_DIV:
    case CK_MOD:
      // A division or remainder by 0 reports kDivideByZero and leaves 0 as the value.
      if (a == 0) {
        error = kDivideByZero;
        r = 0;
      } else {
        // In 64 bits, INT32_MIN / -1 is no trap; the quotient wraps back into 32 bits.
        r = op == CK_DIV ? c / a : c % a;
      }
      break;
    case CK_AND:
      r = c & a;
      break;
    case CK_OR:
      r = c | a;
      break;
    case CK_XOR:
      r = c ^ a;
      break;
    default:
      break;
  }
  m_value = Wrap(r);
  return true;
}

std::optional<std::string> Calculator::Press(int key) {
  std::optional<std::string> error;
  if (key >= CK_DIGIT_0 && key < CK_DIGIT_0 + 16) {
    const int digit = key - CK_DIGIT_0;
    // Digits not valid in the radix are ignored, for example A in decimal.
    if (!DigitEnabled(digit)) return std::nullopt;
    if (!m_entering) m_value = 0;
    // In hex, 0x1F followed by A gives 16 * 31 + 10 = 506, which is 0x1FA.
    m_value = Wrap(std::int64_t(m_radix) * m_value + digit);
    m_entering = true;
    return std::nullopt;
  }
  if (IsHigh(key) || IsLow(key)) {
    // A second operator in a row is ignored unless the previous key was equals or CE, so an
    // operator right after a result works on that result.
    if (!m_entering && m_lastKey != CK_EQUALS && m_lastKey != CK_CE) return std::nullopt;
    PushOperand(m_value);
    // The waiting triple is folded now unless a multiplicative operator follows an additive one:
    // after 2*3, a + folds it to 6, but after 2+3, a * leaves it waiting.
    if (m_stack.size() > 2 && (IsLow(key) || !IsLow(m_lastKey))) {
      Reduce(error);
      PushOperand(m_value);
    }
    m_stack.push_back({true, key});
    m_entering = false;
    m_lastKey = key;
    return error;
  }
  switch (key) {
    case CK_EQUALS:
      // An operator with nothing typed after it is dropped, so 5 + = gives 5.
      if (!m_stack.empty() && m_stack.back().isOperator && !m_entering) m_stack.pop_back();
      while (m_stack.size() > 1) {
        PushOperand(m_value);
        if (!Reduce(error)) break;
      }
      // Whatever could not be paired is finished with: the next sum starts from the result.
      m_stack.clear();
      m_entering = false;
      m_lastKey = CK_EQUALS;
      break;
    case CK_SHL:
      // Shifting as unsigned lets the top bit fall off without undefined behaviour: 0x80000001
      // becomes 2.
      m_value = Wrap(std::int64_t(static_cast<std::uint32_t>(m_value) << 1));
      m_entering = false;
      break;
    case CK_SHR:
      m_value >>= 1;  // arithmetic: the sign stays
      m_entering = false;
      break;
    case CK_NEG:
      // m_entering is left as it is, so digits typed after a sign change extend the negated
      // number: -5 then 3 gives -47.
      m_value = Wrap(-std::int64_t(m_value));
      break;
    case CK_NOT:
      m_value = ~m_value;
      m_entering = false;
      break;
    case CK_BACKSPACE:
      if (m_entering) m_value /= m_radix;
      break;
    case CK_CLEAR_ALL:
      m_stack.clear();
      m_entering = false;
      m_value = 0;
      break;
    case CK_CE:
      if (m_lastKey == CK_CE) break;
      if (m_stack.empty()) {
        m_value = 0;
        m_entering = false;
        break;
      }
      // While typing, CE clears only the typed number; otherwise it removes the top of the stack.
      // Setting m_lastKey to CE lets the next operator in without a new digit.
      if (m_entering) {
        m_value = 0;
        m_entering = false;
      } else {
        m_stack.pop_back();
      }
      m_lastKey = CK_CE;
      break;
    case CK_DECIMAL:
      SetRadix(10);
      break;
    case CK_HEX:
      SetRadix(16);
      break;
    case CK_OCTAL:
      SetRadix(8);
      break;
    case CK_BINARY:
      SetRadix(2);
      break;
    default:
      break;
  }
  return error;
}

std::string Calculator::Display() const {
  if (m_radix == 10) return std::to_string(m_value);
  // The other radixes show the 32-bit pattern, so -1 is FFFFFFFF in hex.
  std::uint32_t v = static_cast<std::uint32_t>(m_value);
  if (v == 0) return "0";
  std::string out;
  while (v) {
    out.insert(out.begin(), "0123456789ABCDEF"[v % std::uint32_t(m_radix)]);
    v /= std::uint32_t(m_radix);
  }
  return out;
}

int Calculator::KeyOfChar(char c) {
  if (c >= '0' && c <= '9') return CK_DIGIT_0 + (c - '0');
  if (c >= 'a' && c <= 'f') return CK_DIGIT_0 + 10 + (c - 'a');
  if (c >= 'A' && c <= 'F') return CK_DIGIT_0 + 10 + (c - 'A');
  switch (c) {
    case '+':
      return CK_ADD;
    case '-':
      return CK_SUB;
    case '*':
      return CK_MUL;
    case '/':
      return CK_DIV;
    case '%':
      return CK_MOD;
    case '&':
      return CK_AND;
    case '|':
      return CK_OR;
    case '^':
      return CK_XOR;
    case '<':
      return CK_SHL;
    case '>':
      return CK_SHR;
    case '=':
      return CK_EQUALS;
    case '!':
      return CK_NOT;
    default:
      // No key is numbered 0, so Press ignores it.
      return 0;
  }
}

}  // namespace controls
