/*
 * Builds the printing page: three radio groups bound to the draft port and to the two print modes,
 * plus a "Formatted Printing" group whose controls are created disabled and bound to no field, so
 * nothing in that group is ever written. SetPrinterSetup is the only thing that enables any of
 * them. It enables the "Printer setup..." button when the owner hands in a non-empty callback, and
 * a click then runs that callback with the page's window as owner.
 */
#include "dialogs/ui/PrinterSettingsForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

PrinterSettingsForm::PrinterSettingsForm(QWidget* owner, shell::UserSettings& settings)
    : SettingsPage(owner, settings, kResource) {
  auto* grid = new QGridLayout(this);

  auto* draft = MakeGroup("Draft Printer Settings");
  BindRadios(draft, {{2070, "Lpt1"}, {2071, "Lpt2"}, {2072, "Lpt3"}}, OSTR_SETTING(settings, draftPrinterPort));
  // The fourth port with its own name is not offered yet.
  auto* otherRow = new QHBoxLayout;
  // The "Other" row is appended to the QVBoxLayout that BindRadios installed on the draft box, so
  // it must come after BindRadios. This radio is not in the button group, so it never changes the
  // stored port.
  auto* other = new QRadioButton("Other:");
  other->setEnabled(false);
  auto* otherName = new QLineEdit;
  otherName->setEnabled(false);
  otherRow->addWidget(other);
  otherRow->addWidget(otherName);
  static_cast<QVBoxLayout*>(draft->layout())->addLayout(otherRow);

  auto* toolbar = MakeGroup("Toolbar");
  BindRadios(toolbar, {{2080, "Formatted"}, {2081, "Draft"}}, OSTR_SETTING(settings, toolbarPrintMode));
  auto* screen = MakeGroup("Print Screen");
  BindRadios(screen, {{2082, "Formatted"}, {2083, "Draft"}}, OSTR_SETTING(settings, printScreenMode));

  auto* formatted = MakeGroup("Formatted Printing");
  auto* fGrid = new QGridLayout(formatted);
  auto* prompt = new QCheckBox("Prompt for option confirmation before printing");
  auto* header = new QCheckBox("Include complete message header");
  header->setChecked(true);
  auto* style = new QComboBox;
  auto* tags = new QLineEdit;
  auto* emphasize = new QLineEdit;
  auto* include = new QRadioButton("Include");
  auto* exclude = new QRadioButton("Exclude");
  auto* setup = m_setup = new QPushButton("Printer setup...");
  setup->setObjectName(QString::number(kPrinterSetup));
  // The callback is tested again at click time because it can be replaced or emptied after the
  // button was enabled.
  connect(setup, &QPushButton::clicked, this, [this] {
    if (m_runSetup) m_runSetup(window());
  });
  auto* fonts = new QPushButton("Fonts...");
  fGrid->addWidget(prompt, 0, 0, 1, 3);
  fGrid->addWidget(header, 1, 0, 1, 3);
  fGrid->addWidget(new QLabel("Style:"), 2, 0);
  fGrid->addWidget(style, 2, 1, 1, 2);
  fGrid->addWidget(new QLabel("Tags:"), 3, 0);
  fGrid->addWidget(tags, 3, 1, 1, 2);
  fGrid->addWidget(new QLabel("Emphasize tags:"), 4, 0);
  fGrid->addWidget(emphasize, 4, 1, 1, 2);
  fGrid->addWidget(include, 5, 1);
  fGrid->addWidget(exclude, 5, 2);
  fGrid->addWidget(setup, 6, 1);
  fGrid->addWidget(fonts, 6, 2);
  // Widgets added to fGrid were reparented to the formatted box, so this disables every one of
  // them, including the labels and the setup button.
  for (QWidget* w : formatted->findChildren<QWidget*>()) w->setEnabled(false);

  grid->addWidget(draft, 0, 0, 2, 1);
  grid->addWidget(toolbar, 0, 1);
  grid->addWidget(screen, 1, 1);
  grid->addWidget(formatted, 0, 2, 2, 1);
  FinishInitialisation();
}

void PrinterSettingsForm::SetPrinterSetup(PrinterSetup setup) {
  m_runSetup = std::move(setup);
  // An empty std::function converts to false, so handing in {} disables the button again.
  m_setup->setEnabled(bool(m_runSetup));
}

}  // namespace dialogs::ui
