#pragma once
// "Write-to file exists ...": append, overwrite or cancel, and the separator between appended items.
#include "kit/ui/BaseForm.h"

class QButtonGroup;

namespace dialogs::ui {

class FileExistsForm final : public kit::ui::BaseForm {
 public:
  enum Choice { kCancel = 0, kOverwrite = 701, kAppend = 5102 };
  enum Separator { kNoSeparator = 0, kDashedLine = 1, kUserHeader = 2 };
  // The separator is read when the dialog comes up and written back when a button ends it.
  FileExistsForm(QWidget* owner, int& separator);
  Choice Chosen() const { return m_choice; }

 private:
  void Finish(Choice choice);

  int& m_separator;
  QButtonGroup* m_group = nullptr;
  Choice m_choice = kCancel;
};

}  // namespace dialogs::ui
