/*
 * Builds the search-text dialog: a 60-character field preset with the previous search and selected
 * whole so typing replaces it, plus the shared button row with OK relabelled "~Ok".
 */
#include "dialogs/ui/ListSearchForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

ListSearchForm::ListSearchForm(QWidget* owner, const std::string& previousText) : BaseForm(owner) {
  setObjectName("264");
  setWindowTitle("Search Index for Text");
  auto* column = new QVBoxLayout(this);
  m_entry = new QLineEdit(kit::ui::DisplayText(previousText));
  m_entry->setObjectName("263");
  m_entry->setMaxLength(60);
  m_entry->selectAll();
  auto* label = new QLabel("Search for String");
  label->setBuddy(m_entry);
  column->addWidget(label);
  column->addWidget(m_entry);
  auto* buttons = MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::Dialogs);
  buttons->button(QDialogButtonBox::Ok)->setText(kit::ui::MnemonicText("~Ok"));
  column->addWidget(buttons);
  FinishInitialisation();
}

// No trimming is done, so leading and trailing spaces stay part of the search text.
std::string ListSearchForm::Text() const { return m_entry->text().toStdString(); }

}  // namespace dialogs::ui
