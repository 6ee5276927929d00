#include "store/Problem.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kit/DialogService.h"

namespace store {
namespace {

constexpr std::size_t kMaxProblemText = 79;

// Cuts at most to `limit` bytes without leaving half a UTF-8 sequence at the end.
void CutText(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

}  // namespace

void ShowProblem(const char* format, ...) {
  bool warning = format[0] == '~';
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, warning ? format + 1 : format, args);
  va_end(args);
  std::string text(buffer);
  CutText(text, kMaxProblemText);
  kit::MessageBoxRequest box;
  box.title = warning ? "WARNING" : "ERROR";
  box.text = std::move(text);
  box.buttons = kit::MessageButtons::Ok;
  box.icon = warning ? kit::MessageIcon::Warning : kit::MessageIcon::Error;
  kit::Dialogs().MessageBox(box);
}

}  // namespace store
