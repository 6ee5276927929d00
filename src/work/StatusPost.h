#pragma once
// Status texts and progress that the background threads hand to the main window's status bar.
#include <string>

#include "kit/Window.h"

namespace work {

// Posts a status text (owned by the message) with mp1 = 1, as the status bar expects.
void PostStatus(const kit::WindowRef& window, int id, std::string text);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace work
