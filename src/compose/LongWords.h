#pragma once
// Words too long for a line made breakable for display. The toolkit's line breaking takes time
// that grows with the square of a word's length (a word of 300,000 characters holds the window for
// a minute), so a break mark goes into the text shown every so many characters of a word. The mark
// is U+200B ZERO WIDTH SPACE: it shows as nothing and lets a line end there. The stored message is
// never changed; what is copied out of the view has the marks taken out again.
#include <cstddef>
#include <string>
#include <string_view>

namespace compose {

// U+200B in UTF-8.
inline constexpr std::string_view kBreakMark = "\xE2\x80\x8B";

// Characters of a word between two marks: more than a line of the view holds, so that words of a
// readable length never get one, and few enough that the toolkit breaks lines quickly.
inline constexpr std::size_t kLongWordRun = 64;

// Writes text with marks, counting the characters of the word being written across calls, so that
// a word cut into pieces by tags is still one word.
class LongWordBreaker {
 public:
  // Appends UTF-8 text (a byte that is no UTF-8 counts as one character).
  void Append(std::string& out, std::string_view text);
  // Appends a unit that shows as one character and must not be split (an entity reference).
  void AppendCharacter(std::string& out, std::string_view unit);

 private:
  void BeforeCharacter(std::string& out, char32_t character);
  std::size_t m_run = 0;
};

// The text with marks in its long words.
std::string BreakLongWords(std::string_view text);

}  // namespace compose
