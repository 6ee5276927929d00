#pragma once
// The settings notebook: a frame window of its own whose four pages edit the current profile's
// settings. Closing it posts UM_SETTINGSCLOSED to the main window with the save flag: the main
// window then saves the record (flag 1) or reads it back from the profile file (flag 0), and
// destroys the notebook.
#include <QMainWindow>
#include <functional>

#include "kit/Window.h"
#include "kit/ui/PostTarget.h"
#include "shell/HostEnvironment.h"
#include "shell/UserSettings.h"

namespace controls::ui {
class wTabFolder;
}

namespace dialogs::ui {

class SettingsForm;
class PreferencesForm;
class PrinterSettingsForm;
class PromptSettingsForm;
class SettingsPage;

class SettingsNotebook final : public kit::ui::PostTarget<QMainWindow> {
 public:
  static constexpr int kFolderId = 8909;
  static constexpr int kAbortCommand = 49;
  enum class Run { Normal, First };

  SettingsNotebook(shell::UserSettings& settings, kit::WindowRef mainWindow, Run run,
                   shell::HostEnvironment env = shell::HostEnvironment::Read());
  ~SettingsNotebook() override;

  // Page 0 network, 1 user preferences, 2 printing, 3 prompting.
  void TurnToPage(int page);
  int CurrentPage() const;
  // What "Printer setup..." on the printing page opens; the button is disabled until there is one.
  void SetPrinterSetup(std::function<void(QWidget* owner)> setup);
  // "~Abort changes": closes without writing anything.
  void Abort();

  bool SaveFlag() const { return m_save; }
  controls::ui::wTabFolder* Folder() const { return m_folder; }
  SettingsPage* Page(int page) const;

 protected:
  void OnPosted(kit::PostedMessage& message) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FontTest();

  shell::UserSettings& m_settings;
  kit::WindowRef m_mainWindow;
  bool m_firstRun;
  bool m_save = true;
  bool m_closed = false;
  controls::ui::wTabFolder* m_folder = nullptr;
  SettingsForm* m_network = nullptr;
  PreferencesForm* m_preferences = nullptr;
  PrinterSettingsForm* m_printing = nullptr;
  PromptSettingsForm* m_prompting = nullptr;
};

// The default-font test's texts.
inline constexpr const char* kFontTestTitle = "Default Font Bug Test";
inline constexpr const char* kFontTestText =
    "Certain Video Drivers have a bug with the default font in Ostrail (Cirrus Logic drivers in particular).  If "
    "detected, Ostrail can override the default font in most cases, and the problem should not bother you.\n\nIf "
    "you do not see text in the tabs here, you should repond YES and Ostrail will force a readable font to be "
    "used.  If you respond NO, then Ostrail will not modify the default font it uses.\n\nIs the text in the tab "
    "areas at the top of the screen missing (tabs may not be visible at all in this case)?\n";
inline constexpr const char* kFontOverriddenTitle = "Default Font Overridden";
inline constexpr const char* kFontOverriddenText =
    "Hopefully you now see the tab text.  The \"override\" setting may be toggled off and on via the settings "
    "notebook under User Preferences.\n";

}  // namespace dialogs::ui
