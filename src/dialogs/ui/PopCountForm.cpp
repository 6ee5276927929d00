/*
 * Edits the POP3 start-at counter in a digits-only field of up to ten characters. OK stores the
 * number only when it lies within the 32-bit range.
 */
#include "dialogs/ui/PopCountForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <limits>

#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

PopCountForm::PopCountForm(QWidget* owner, std::int32_t counter) : BaseForm(owner), m_counter(counter) {
  setObjectName("853");
  setWindowTitle("Set POP3 Start-At Counter");
  auto* column = new QVBoxLayout(this);
  m_entry = new QLineEdit(QString::number(counter));
  m_entry->setObjectName("754");
  m_entry->setMaxLength(10);
  // An empty field passes the validator. toLongLong then fails on it, and accept refuses it.
  m_entry->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), m_entry));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(kit::ui::MnemonicText("~Start at message:"));
  label->setBuddy(m_entry);
  row->addWidget(label);
  row->addWidget(m_entry);
  column->addLayout(row);
  column->addWidget(MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::Dialogs));
  FinishInitialisation();
}

void PopCountForm::accept() {
  // Ten digits reach past what the stored 32-bit counter holds.
  bool ok = false;
  qlonglong value = m_entry->text().toLongLong(&ok);
  // For example, 4294967295 parses but exceeds 2147483647, so the alarm sounds, m_counter keeps
  // its old value and the dialog stays open.
  if (!ok || value < 0 || value > std::numeric_limits<std::int32_t>::max()) {
    kit::Dialogs().Alarm(kit::WA_WARNING);
    return;
  }
  m_counter = std::int32_t(value);
  BaseForm::accept();
}

}  // namespace dialogs::ui
