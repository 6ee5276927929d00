/*
 * Posts owned status strings to a window, and formats printf-style text by measuring its length
 * with one vsnprintf pass before writing it with a second.
 */
#include "work/StatusPost.h"

#include <cstdarg>
#include <cstdio>

namespace work {

void PostStatus(const kit::WindowRef& window, int id, std::string text) {
  window.Post(id, 1, 0, kit::MakePayload(std::move(text)));
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list is used up by one pass, so the measuring pass works on a copy and the writing pass
  // still gets the original.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace work
