#pragma once
// Problems the user must see, as message boxes. A format that begins with "~" is a warning: the "~"
// is not shown and the box is titled "WARNING"; every other box is titled "ERROR". The text is cut to
// 79 characters (never inside a UTF-8 character).
namespace store {

void ShowProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace store
