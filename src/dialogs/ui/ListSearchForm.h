#pragma once
// "Search Index for Text": one text of at most 60 characters for finding rows or searching messages.
#include <string>

#include "kit/ui/BaseForm.h"

class QLineEdit;

namespace dialogs::ui {

class ListSearchForm final : public kit::ui::BaseForm {
 public:
  ListSearchForm(QWidget* owner, const std::string& previousText);
  std::string Text() const;

 private:
  QLineEdit* m_entry = nullptr;
};

}  // namespace dialogs::ui
