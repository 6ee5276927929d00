#pragma once
// The printing page: the draft printer's port and the print mode of the tool bar and of Print Screen.
// "Printer setup..." opens whatever setup the owner of the notebook hands in (the printing itself
// lives in a library that builds on this one); without one it stays disabled, like the page's other
// controls that have no function yet.
#include <functional>

#include "dialogs/ui/SettingsPage.h"

class QPushButton;

namespace dialogs::ui {

class PrinterSettingsForm final : public SettingsPage {
 public:
  static constexpr int kResource = 2063;
  static constexpr int kPrinterSetup = 2090;  // the "Printer setup..." button
  using PrinterSetup = std::function<void(QWidget* owner)>;

  PrinterSettingsForm(QWidget* owner, shell::UserSettings& settings);

  // An empty setup disables the button again.
  void SetPrinterSetup(PrinterSetup setup);

 private:
  QPushButton* m_setup = nullptr;
  PrinterSetup m_runSetup;
};

}  // namespace dialogs::ui
