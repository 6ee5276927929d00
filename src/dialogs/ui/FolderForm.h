#pragma once
// "Create New Folder": a folder's name, tab text and submenu flag, with its path shown.
#include <string>

#include "kit/ui/BaseForm.h"

class QCheckBox;
class QLineEdit;

namespace dialogs::ui {

class FolderForm final : public kit::ui::BaseForm {
 public:
  FolderForm(QWidget* owner, const std::string& name, const std::string& tabText, const std::string& path,
             bool inMoveCopyMenus);
  std::string Name() const;
  std::string TabText() const;
  bool InMoveCopyMenus() const;

 private:
  QLineEdit* m_name = nullptr;
  QLineEdit* m_tabText = nullptr;
  QCheckBox* m_menus = nullptr;
};

}  // namespace dialogs::ui
