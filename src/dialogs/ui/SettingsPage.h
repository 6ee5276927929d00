#pragma once
// The common part of the settings notebook's pages: controls bound to fields of the settings
// record. Each binding fills its control from the field when the page is built and writes the
// control back into the field when the page's fields are written. Every control is named by its
// number (objectName), so it can be found with Control<T>(id).
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/UserSettings.h"
#include "kit/ui/BaseForm.h"

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace dialogs::ui {

// A numeric field of the packed settings record, reached through accessors: the record's 16- and
// 32-bit fields are not aligned, so they are never bound by reference.
struct NumberField {
  std::function<long()> get;
  std::function<void(long)> set;
};
#define OSTR_SETTING(record, field)                                     \
  ::dialogs::ui::NumberField {                                          \
    [&r_ = record] { return long(r_.field); },                          \
        [&r_ = record](long v_) { r_.field = decltype(r_.field)(v_); } \
  }

template <class T>
T* Control(const QWidget* form, int id) {
  return form->findChild<T*>(QString::number(id));
}

class SettingsPage : public kit::ui::BaseForm {
 public:
  SettingsPage(QWidget* owner, shell::UserSettings& settings, int resource);

  // Writes every control into its field.
  void WriteFields();
  // Steps a page runs after its fields are written on closing; none by default.
  virtual void CloseSteps() {}

 protected:
  QCheckBox* BindCheck(int id, const char* label, NumberField field);
  template <std::size_t N>
  QLineEdit* BindEdit(int id, char (&field)[N], int maxLength, QLineEdit::EchoMode echo = QLineEdit::Normal) {
    auto* edit = MakeEdit(id, shell::FieldText(field), maxLength, echo);
    m_writers.push_back([edit, &field] { shell::SetField(field, edit->text().toStdString()); });
    return edit;
  }
  // A text field of the record that is no fixed array (the settings kept beside the block).
  QLineEdit* BindText(int id, std::string& field, int maxLength, QLineEdit::EchoMode echo = QLineEdit::Normal);
  // A drop-down list whose entries stand for the values 0, 1, ...
  QComboBox* BindChoice(int id, std::initializer_list<const char*> entries, NumberField field);
  QLineEdit* BindNumber(int id, NumberField field, int digits);
  QSpinBox* BindSpin(int id, NumberField field, int minimum, int maximum);
  // Radio buttons numbered by value 0, 1, ... inside `box`.
  QButtonGroup* BindRadios(QGroupBox* box, std::initializer_list<std::pair<int, const char*>> buttons,
                           NumberField field);
  QLineEdit* MakeEdit(int id, const std::string& text, int maxLength, QLineEdit::EchoMode echo);

  // A writer of a page's own, run after the bound controls' (in the order added).
  void AddWriter(std::function<void()> writer) { m_writers.push_back(std::move(writer)); }

  shell::UserSettings& m_settings;

 private:
  std::vector<std::function<void()>> m_writers;
};

// A label for a control, with its mnemonic.
QLabel* MakeLabel(const char* text, QWidget* buddy = nullptr);
QGroupBox* MakeGroup(const char* title);

}  // namespace dialogs::ui
