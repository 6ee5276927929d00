#pragma once
// The user preferences page: automatic mail handling and the defaults of new messages. It also
// serves alone as a modal dialog (RunModal).
#include "dialogs/ui/SettingsPage.h"

namespace dialogs::ui {

class PreferencesForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2061;
  enum class Mode { Page, Dialog };

  PreferencesForm(QWidget* owner, shell::UserSettings& settings, Mode mode = Mode::Page);

  // The close steps: the 16-bit copy of "remove from server" goes back into its 32-bit field, and
  // the session's header display follows the saved choices.
  void CloseSteps() override;

  // The page as a modal dialog on the current profile: OK saves the settings to the current profile
  // file, Cancel reads them back from it. Returns the dialog's result.
  static int RunModal(QWidget* owner);

 private:
  std::int16_t m_removeFromServer = 0;
};

}  // namespace dialogs::ui
