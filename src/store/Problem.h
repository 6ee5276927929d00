#pragma once
// Problems the user must see, as message boxes. A format that begins with "~" is a warning: the "~"
// is not shown and the box is titled "WARNING"; every other box is titled "ERROR". The text is cut to
// 79 characters (never inside a UTF-8 character).
#include <string>

namespace store {

void ShowProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One operation over a damaged file can meet the same problem thousands of times. While a batch is
// open on a thread, the problems that thread shows are held back; when the outermost batch closes,
// one box tells the first of them and how many there were.
class ProblemBatch {
 public:
  ProblemBatch();
  ~ProblemBatch();
  ProblemBatch(const ProblemBatch&) = delete;
  ProblemBatch& operator=(const ProblemBatch&) = delete;

  // Takes a problem; false when no batch is open on this thread (the caller shows it at once).
  static bool Hold(bool warning, const std::string& text);

 private:
  bool m_outermost;
  int m_count = 0;
  bool m_warning = false;
  std::string m_first;
};

}  // namespace store
