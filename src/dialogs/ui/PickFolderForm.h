#pragma once
// "Folder Pick List": the folder names in folder order. "~New" (and opening with no folders, or in
// new mode) hands over to `createFolder`; a folder made there becomes the choice.
#include <functional>
#include <string>
#include <vector>

#include "kit/ui/BaseForm.h"

class QListWidget;

namespace dialogs::ui {

class PickFolderForm final : public kit::ui::BaseForm {
 public:
  enum class Mode { Pick, New };
  // `createFolder` returns the index of the new folder in `names` order after appending, or -1.
  PickFolderForm(QWidget* owner, Mode mode, std::vector<std::string> names, std::function<int()> createFolder);
  // The chosen folder's position in the list given, or -1.
  int Choice() const { return m_choice; }
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void New();

  QListWidget* m_list = nullptr;
  std::function<int()> m_createFolder;
  Mode m_mode;
  bool m_newPressed = false;
  int m_choice = -1;
};

}  // namespace dialogs::ui
