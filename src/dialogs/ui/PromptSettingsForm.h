#pragma once
// The prompting page: warnings, hint bubbles and confirmation questions.
#include "dialogs/ui/SettingsPage.h"

namespace dialogs::ui {

class PromptSettingsForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2062;
  PromptSettingsForm(QWidget* owner, shell::UserSettings& settings);
};

}  // namespace dialogs::ui
