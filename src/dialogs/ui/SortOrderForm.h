#pragma once
// "Message List Sorting Options" and "Folder List Sorting Options": the values are edited in place.
// "~Apply" and "~Save" both accept; Saved() tells them apart.
#include <array>

#include "kit/ui/BaseForm.h"
#include "store/FolderList.h"
#include "store/SortSpec.h"

class QButtonGroup;
class QCheckBox;

namespace dialogs::ui {

class SortOrderForm final : public kit::ui::BaseForm {
 public:
  SortOrderForm(QWidget* owner, store::SortSpec& order);
  bool Saved() const { return m_saved; }

 private:
  void Finish(bool save);

  store::SortSpec& m_spec;
  std::array<QButtonGroup*, 3> m_keys{};
  std::array<QButtonGroup*, 3> m_directions{};
  std::array<QCheckBox*, 3> m_suppress{};
  bool m_saved = false;
};

class FolderSortOrderForm final : public kit::ui::BaseForm {
 public:
  FolderSortOrderForm(QWidget* owner, store::FolderSortSpec& order);
  bool Saved() const { return m_saved; }

 private:
  void Finish(bool save);

  store::FolderSortSpec& m_spec;
  QButtonGroup* m_key = nullptr;
  QButtonGroup* m_direction = nullptr;
  bool m_saved = false;
};

}  // namespace dialogs::ui
