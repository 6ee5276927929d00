/*
 * Lists folder names for picking and ends with either the selected row or a folder made through
 * createFolder. OK or activating a row stores the current row, or -1 when nothing is selected. New
 * calls createFolder and accepts with its index; the dialog stays open when that returns -1 or no
 * function was given. On the first show, New runs once by itself if there are no names or the mode
 * is New.
 */
#include "dialogs/ui/PickFolderForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

PickFolderForm::PickFolderForm(QWidget* owner, Mode mode, std::vector<std::string> names,
                               std::function<int()> createFolder)
    : BaseForm(owner, "PickFolder"), m_createFolder(std::move(createFolder)), m_mode(mode) {
  setObjectName("788");
  setWindowTitle("Folder Pick List");
  auto* column = new QVBoxLayout(this);
  m_list = new QListWidget;
  for (const auto& name : names) m_list->addItem(kit::ui::DisplayText(name));
  column->addWidget(m_list);
  auto* buttons = MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::Dialogs);
  auto* newButton = buttons->addButton(kit::ui::MnemonicText("~New"), QDialogButtonBox::ActionRole);
  newButton->setObjectName("8001");
  connect(newButton, &QPushButton::clicked, this, [this] { New(); });
  connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
  column->addWidget(buttons);
  FinishInitialisation();
}

void PickFolderForm::showEvent(QShowEvent* event) {
  BaseForm::showEvent(event);
  if (m_newPressed) return;
  m_newPressed = true;
  // Queued with a zero timer so the creation step runs after the dialog is on screen, not inside
  // the show event.
  if (m_list->count() == 0 || m_mode == Mode::New) QTimer::singleShot(0, this, [this] { New(); });
}

void PickFolderForm::New() {
  int made = m_createFolder ? m_createFolder() : -1;
  if (made < 0) return;
  m_choice = made;
  // Calls BaseForm::accept directly, because this class's accept would overwrite m_choice with the
  // list row.
  BaseForm::accept();
}

void PickFolderForm::accept() {
  m_choice = m_list->currentRow();
  if (m_list->selectedItems().isEmpty()) m_choice = -1;
  BaseForm::accept();
}

}  // namespace dialogs::ui
