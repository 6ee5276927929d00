#pragma once
// "Message Header": a message's header text in a multi-line field that follows the dialog's size.
// Its size and position are kept under "HeaderText".
#include "kit/ui/BaseForm.h"

class QPlainTextEdit;
class QDialogButtonBox;

namespace dialogs::ui {

class HeaderTextForm final : public kit::ui::BaseForm {
 public:
  static constexpr int kMaxText = 32000;
  HeaderTextForm(QWidget* owner, const std::string& text);
  QPlainTextEdit* Text() const { return m_text; }

 protected:
  bool Layout(bool layoutFlag) override;

 private:
  QPlainTextEdit* m_text = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace dialogs::ui
