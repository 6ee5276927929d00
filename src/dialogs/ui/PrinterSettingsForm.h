#pragma once
// The printing page: the draft printer's port and the print mode of the tool bar and of Print Screen.
// The page's other controls have no function yet and are shown disabled.
#include "dialogs/ui/SettingsPage.h"

namespace dialogs::ui {

class PrinterSettingsForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2063;
  PrinterSettingsForm(QWidget* owner, shell::UserSettings& settings);
};

}  // namespace dialogs::ui
