/*
 * Asks what to do when the file to write to already exists: append, overwrite or cancel, plus
 * which separator to append with. The numeric object names identify the controls, and the
 * separator is written back to the caller's integer when the dialog is closed.
 */
#include "dialogs/ui/FileExistsForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

// `separator` is kept by reference, so the caller's variable must outlive the dialog.
FileExistsForm::FileExistsForm(QWidget* owner, int& separator) : BaseForm(owner), m_separator(separator) {
  setObjectName("700");
  setWindowTitle("Write-to file exists ...");
  auto* column = new QVBoxLayout(this);
  auto* box = new QGroupBox("Append with separator");
  auto* radios = new QVBoxLayout(box);
  m_group = new QButtonGroup(this);
  // The "~" marks the mnemonic letter, which MnemonicText turns into the form Qt uses.
  const char* labels[] = {"~None", "~Dashed line", "~User-defined header"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(kit::ui::MnemonicText(labels[i]));
    radio->setObjectName(QString::number(703 + i));
    // The group ids 0–2 follow the order of the labels and are the values written back as the
    // separator.
    m_group->addButton(radio, i);
    radios->addWidget(radio);
  }
  // There is no user-defined header to write; the choice is shown but never offered.
  m_group->button(kUserHeader)->setEnabled(false);
  // Any incoming value other than the dashed line, the disabled user header included, starts on no
  // separator.
  m_group->button(separator == kDashedLine ? kDashedLine : kNoSeparator)->setChecked(true);
  column->addWidget(box);
  auto* row = new QHBoxLayout;
  struct {
    const char* text;
    Choice choice;
    int id;
  } buttons[] = {{"~Append to existing file", kAppend, 5102},
                 {"~Overwrite existing file", kOverwrite, 701},
                 {"~Cancel", kCancel, 2}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(kit::ui::MnemonicText(b.text));
    button->setObjectName(QString::number(b.id));
    // Each button's choice is captured by value from the table row.
    connect(button, &QPushButton::clicked, this, [this, choice = b.choice] { Finish(choice); });
    row->addWidget(button);
  }
  column->addLayout(row);
  FinishInitialisation();
}

void FileExistsForm::Finish(Choice choice) {
  m_choice = choice;
  // The chosen separator is written back even on Cancel; with no button checked, checkedId's -1
  // becomes 0.
  m_separator = std::max(0, m_group->checkedId());
  choice == kCancel ? reject() : accept();
}

}  // namespace dialogs::ui
