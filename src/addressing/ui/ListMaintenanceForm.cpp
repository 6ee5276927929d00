/*
 * Base of the list dialogs: builds a cell box and five buttons, sends New, Edit and Delete to the
 * virtual NewRow, EditRow and DeleteRow, and sets the changed flag when one of them reports a
 * change. Done writes through SaveCollection only when the flag is set; reject asks first, then
 * reloads the collection from its file. A derived constructor must call FinishList last to attach
 * the row source, and the destructor detaches it.
 */
#include "addressing/ui/ListMaintenanceForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/Mnemonics.h"

namespace addressing::ui {

ListMaintenanceForm::ListMaintenanceForm(QWidget* owner, std::string placementName, const Texts& texts,
                                         std::string fileName)
    : BaseForm(owner, std::move(placementName)), m_texts(texts), m_fileName(std::move(fileName)) {
  setObjectName("854");
  setWindowTitle(texts.title);
  auto* column = new QVBoxLayout(this);
  m_list = new kit::ui::wCellBox;
  m_list->setObjectName("790");
  m_list->Model()->SetColumnTitles(texts.columns);
  // The Enter and Delete keys act like the Edit and Delete buttons.
  m_list->onEnter = [this] { EditSelected(); };
  m_list->onDelete = [this] { DeleteSelected(); };
  column->addWidget(m_list, 1);

  // No standard buttons: all five are added below, so every exit goes through Done or reject.
  auto* buttons = dialogs::ui::MakeButtons(this, {}, texts.help);
  auto add = [&](int id, const char* label, QDialogButtonBox::ButtonRole role, void (ListMaintenanceForm::*act)()) {
    auto* button = buttons->addButton(kit::ui::MnemonicText(label), role);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, act] { (this->*act)(); });
    return button;
  };
  add(kNewButton, "~New", QDialogButtonBox::ActionRole, &ListMaintenanceForm::New);
  add(kEditButton, "~Edit", QDialogButtonBox::ActionRole, &ListMaintenanceForm::EditSelected);
  add(kDeleteButton, "~Delete", QDialogButtonBox::ActionRole, &ListMaintenanceForm::DeleteSelected);
  // One role for all five keeps them in this order, and out of the box's own accept and reject,
  // which would pass by the changed flag.
  add(kDoneButton, "D~one", QDialogButtonBox::ActionRole, &ListMaintenanceForm::Done);
  add(kCancelButton, "Cancel", QDialogButtonBox::ActionRole, &ListMaintenanceForm::reject);
  column->addWidget(buttons);
  resize(560, 360);
}

// The dialog's own destructor hides the list, and a hidden list lays its rows out once more: by then
// the rows' owner is gone, so the list must stop asking.
ListMaintenanceForm::~ListMaintenanceForm() { m_list->Model()->SetSource({}, {}); }

void ListMaintenanceForm::FinishList(const std::vector<int>& columnWidths) {
  // The callbacks reach the virtual RowCount and RowText, which dispatch to the derived class only
  // once its constructor has run, so the source is attached here rather than in the base
  // constructor.
  m_list->Model()->SetSource([this] { return RowCount(); }, [this](int row) { return RowText(row); });
  m_list->SetColumnWidths(columnWidths);
  // The first row is selected only when the list has rows.
  if (RowCount() > 0) m_list->SelectOnly(0);
  FinishInitialisation();
}

bool ListMaintenanceForm::ConfirmDelete(const char* title, const std::string& text) {
  return kit::ShowMessage(title, text, kit::MessageButtons::OkCancel, kit::MessageIcon::Question,
                          kit::HelpButton::Yes) == kit::MBID_OK;
}

void ListMaintenanceForm::RowsChanged() { m_list->Model()->Reload(); }

void ListMaintenanceForm::RowChanged(int row) { m_list->Model()->RowChanged(row); }

int ListMaintenanceForm::SelectedRow() const {
  auto rows = m_list->SelectedRows();
  if (!rows.empty()) return rows.front();
  QModelIndex current = m_list->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListMaintenanceForm::New() {
  if (NewRow()) {
    SetChanged();
    RowsChanged();
    // A new row is taken to be the last one and becomes the selection.
    m_list->SelectOnly(RowCount() - 1);
  }
}

void ListMaintenanceForm::EditSelected() {
  int row = SelectedRow();
  // No selection, or a row past the end, only sounds a warning.
  if (row < 0 || row >= RowCount()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  if (EditRow(row)) {
    SetChanged();
    RowChanged(row);
  }
}

void ListMaintenanceForm::DeleteSelected() {
  int row = SelectedRow();
  if (row < 0 || row >= RowCount()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // A declined deletion leaves the flag and the list untouched.
  if (!DeleteRow(row)) return;
  SetChanged();
  RowsChanged();
  // The selection stays at the same index, or moves up when the last row was deleted; nothing is
  // selected once the list is empty.
  if (RowCount() > 0) m_list->SelectOnly(std::min(row, RowCount() - 1));
}

void ListMaintenanceForm::Done() {
  if (m_changed) {
    // SaveCollection returns 0 or the error number of the failed write.
    if (int error = SaveCollection(m_fileName)) {
      kit::ShowMessage(std::string(m_texts.title),
                       "The " + std::string(m_texts.collection) + " could not be written to " + m_fileName + " (" +
                           std::strerror(error) +
                           "). The file keeps its previous contents, and your changes are still here: press Done "
                           "to try again, or Cancel to discard them.",
                       kit::MessageButtons::Ok, kit::MessageIcon::Error);
      // The flag stays set, so a later Done writes again and Cancel still asks.
      return;
    }
    // Cleared only after a successful write; with no changes Done writes nothing.
    m_changed = false;
  }
  accept();
}

void ListMaintenanceForm::reject() {
  if (m_changed) {
    int answer = kit::ShowMessage(
        m_texts.exitTitle,
        "Changes have been made and not saved.  Are you sure you want to exit now and lose these changes?",
        kit::MessageButtons::OkCancel, kit::MessageIcon::Question, kit::HelpButton::Yes);
    if (answer != kit::MBID_OK) return;
    // The collection is read again from its file, dropping the changes held in memory.
    ReloadCollection(m_fileName);
    RowsChanged();
    m_changed = false;
  }
  BaseForm::reject();
}

}  // namespace addressing::ui
