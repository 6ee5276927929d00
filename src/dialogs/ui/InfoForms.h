#pragma once
// The informational windows: "Working ..." during long list operations, the news page of the main
// notebook, and the product information shown at start-up and from the help menu.
#include <QWidget>

#include "kit/ui/BaseForm.h"

class QLabel;

namespace dialogs::ui {

class WorkingForm final : public kit::ui::BaseForm {
 public:
  explicit WorkingForm(QWidget* owner);
};

class NoNewsForm final : public QWidget {
 public:
  explicit NoNewsForm(QWidget* parent = nullptr);
};

class AboutForm final : public kit::ui::BaseForm {
 public:
  enum class Opened { AtStartUp, FromMenu };
  AboutForm(QWidget* owner, Opened opened);
  QLabel* EscapeHint() const { return m_escape; }

 private:
  QLabel* m_escape = nullptr;
};

}  // namespace dialogs::ui
