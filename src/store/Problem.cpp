/*
 * Shows problems as message boxes, or holds them back for the batch open on the calling thread.
 * ShowProblem formats the text, strips a leading "~" as the warning mark, and offers it to
 * ProblemBatch::Hold; only when no batch is open does it show a box at once. The first batch
 * opened on a thread records itself in a thread-local pointer and inner ones leave it alone. When
 * that outermost batch is destroyed, it clears the pointer and shows one box.
 */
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

thread_local ProblemBatch* t_batch = nullptr;

void ShowBox(bool warning, std::string text) {
  CutText(text, kMaxProblemText);
  kit::MessageBoxRequest box;
  box.title = warning ? "WARNING" : "ERROR";
  box.text = std::move(text);
  box.buttons = kit::MessageButtons::Ok;
  box.icon = warning ? kit::MessageIcon::Warning : kit::MessageIcon::Error;
  kit::Dialogs().MessageBox(box);
}

}  // namespace

void ShowProblem(const char* format, ...) {
  bool warning = format[0] == '~';
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, warning ? format + 1 : format, args);
  va_end(args);
  if (!ProblemBatch::Hold(warning, buffer)) ShowBox(warning, buffer);
}

ProblemBatch::ProblemBatch() : m_outermost(t_batch == nullptr) {
  if (m_outermost) t_batch = this;
}

ProblemBatch::~ProblemBatch() {
  if (!m_outermost) return;
  t_batch = nullptr;
  if (m_count == 1) ShowBox(m_warning, m_first);
  // The count comes first: the box keeps only the start of a long text.
  if (m_count > 1) ShowBox(m_warning, std::to_string(m_count) + " problems, the first of them:\n" + m_first);
}

bool ProblemBatch::Hold(bool warning, const std::string& text) {
  ProblemBatch* batch = t_batch;
  if (!batch) return false;
  if (batch->m_count++ == 0) {
    batch->m_warning = warning;
    batch->m_first = text;
  }
  return true;
}

}  // namespace store
