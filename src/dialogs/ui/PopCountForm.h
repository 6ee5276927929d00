#pragma once
// "Set POP3 Start-At Counter": the number of server messages already read. Digits only, up to 10;
// a number beyond the counter's range is refused with the alarm and the dialog stays open.
#include <cstdint>

#include "kit/ui/BaseForm.h"

class QLineEdit;

namespace dialogs::ui {

class PopCountForm final : public kit::ui::BaseForm {
 public:
  PopCountForm(QWidget* owner, std::int32_t counter);
  std::int32_t Counter() const { return m_counter; }
  void accept() override;

 private:
  std::int32_t m_counter;
  QLineEdit* m_entry = nullptr;
};

}  // namespace dialogs::ui
