/*
 * Implements the page base. Each Bind function creates a control named by its id, fills it from
 * the field, and appends a writer that copies the control back into that field. WriteFields runs
 * the writers in the order they were appended, the page's own AddWriter ones included. The writers
 * capture the control pointer and either the field's accessors or a reference to the field, so the
 * record must outlive the page.
 */
#include "dialogs/ui/SettingsPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

SettingsPage::SettingsPage(QWidget* owner, shell::UserSettings& settings, int resource)
    : BaseForm(owner), m_settings(settings) {
  // Named by its resource number, so the page itself can be found the same way as its controls.
  setObjectName(QString::number(resource));
  // A page lives inside the notebook's folder, not as a window of its own.
  setWindowFlags(Qt::Widget);
}

void SettingsPage::WriteFields() {
  for (auto& write : m_writers) write();
}

QCheckBox* SettingsPage::BindCheck(int id, const char* label, NumberField field) {
  auto* box = new QCheckBox(kit::ui::MnemonicText(label));
  box->setObjectName(QString::number(id));
  // Any non-zero value shows as checked, and the writer stores only 1 or 0, so a stored 5 comes
  // back as 1.
  box->setChecked(field.get() != 0);
  m_writers.push_back([box, set = field.set] { set(box->isChecked() ? 1 : 0); });
  return box;
}

QLineEdit* SettingsPage::MakeEdit(int id, const std::string& text, int maxLength, QLineEdit::EchoMode echo) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(maxLength);
  edit->setEchoMode(echo);
  // The entry is filled but gets no writer; its caller decides what, if anything, is saved from
  // it.
  edit->setText(kit::ui::DisplayText(text));
  return edit;
}

QLineEdit* SettingsPage::BindText(int id, std::string& field, int maxLength, QLineEdit::EchoMode echo) {
  auto* edit = MakeEdit(id, field, maxLength, echo);
  m_writers.push_back([edit, &field] { field = edit->text().toStdString(); });
  return edit;
}

QComboBox* SettingsPage::BindChoice(int id, std::initializer_list<const char*> entries, NumberField field) {
  auto* box = new QComboBox;
  box->setObjectName(QString::number(id));
  for (const char* entry : entries) box->addItem(QString::fromUtf8(entry));
  const long value = field.get();
  // A stored value outside the list, such as 3 with three entries, shows the first entry and is
  // written back as 0.
  box->setCurrentIndex(value >= 0 && value < box->count() ? int(value) : 0);
  m_writers.push_back([box, set = field.set] { set(box->currentIndex()); });
  return box;
}

QLineEdit* SettingsPage::BindNumber(int id, NumberField field, int digits) {
  auto* edit = MakeEdit(id, std::to_string(field.get()), digits, QLineEdit::Normal);
  edit->setValidator(new QIntValidator(0, 999999, edit));
  // The width fits digits + 2 zeros in the current font, so a five-digit field is as wide as 7
  // zeros.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, '0')));
  m_writers.push_back([edit, set = field.set] {
    bool ok = false;
    int value = edit->text().toInt(&ok);
    // Any text toInt rejects also keeps the old value.
    if (ok) set(value);  // an emptied entry keeps the old value
  });
  return edit;
}

QSpinBox* SettingsPage::BindSpin(int id, NumberField field, int minimum, int maximum) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QString::number(id));
  spin->setRange(minimum, maximum);
  // The range is set before the value so QSpinBox clamps the stored value into it.
  spin->setValue(int(field.get()));
  m_writers.push_back([spin, set = field.set] { set(spin->value()); });
  return spin;
}

QButtonGroup* SettingsPage::BindRadios(QGroupBox* box, std::initializer_list<std::pair<int, const char*>> buttons,
                                       NumberField field) {
  auto* group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  // Buttons are numbered 0, 1, ... in the order given, and that number is the stored value.
  int value = 0;
  for (const auto& [id, label] : buttons) {
    auto* radio = new QRadioButton(kit::ui::MnemonicText(label), box);
    radio->setObjectName(QString::number(id));
    group->addButton(radio, value);
    layout->addWidget(radio);
    // A stored value with no matching button leaves every button unchecked.
    if (value == field.get()) radio->setChecked(true);
    ++value;
  }
  m_writers.push_back([group, set = field.set] {
    // With nothing checked, checkedId is -1 and the field keeps its value.
    if (group->checkedId() >= 0) set(group->checkedId());
  });
  return group;
}

QLabel* MakeLabel(const char* text, QWidget* buddy) {
  auto* label = new QLabel(kit::ui::MnemonicText(text));
  // The label's mnemonic moves focus to its buddy.
  if (buddy) label->setBuddy(buddy);
  return label;
}

QGroupBox* MakeGroup(const char* title) { return new QGroupBox(kit::ui::MnemonicText(title)); }

}  // namespace dialogs::ui
