/*
 * Builds the common frame of the notebook views: a margin-free layout holding one cell box, whose
 * Enter and Delete keys, selection changes and context menu all lead back into the view's virtual
 * OnCommand, FillRowMenu and FillSpaceMenu. Menu items run their command number through OnCommand,
 * so a subclass only supplies commands and rows. Find keeps the search text and the row of the
 * last hit between calls, so "again" and "previous" carry on from there. Commands the base does
 * not know return false, for a subclass to handle.
 */
#include "shell/ui/BaseMainForm.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

#include "dialogs/ui/HelpWindow.h"
#include "dialogs/ui/ListSearchForm.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/Mnemonics.h"
#include "shell/ViewCommands.h"
#include "shell/IndexRows.h"
#include "shell/Session.h"

namespace shell::ui {

BaseMainForm::BaseMainForm(QWidget* owner, std::string placementName) : BaseForm(owner, std::move(placementName)) {
  // A page of the notebook, not a window of its own.
  setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_box = new kit::ui::wCellBox(this);
  layout->addWidget(m_box);
  // These handlers are only stored here; they reach the derived view's overrides when user input
  // arrives, after construction has finished.
  m_box->onEnter = [this] { OnCommand(VC_OPEN); };
  m_box->onDelete = [this] { OnCommand(VC_DELETE); };
  // The main window's commands look at the selection.
  connect(m_box->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { CommandStateChanged(); });
  // A click on a row gets the row menu, a click elsewhere the space menu; exec blocks until the
  // menu closes, and the stack menu then takes its actions with it.
  m_box->onContextMenu = [this](QPoint at, bool onRow) {
    QMenu menu(this);
    onRow ? FillRowMenu(menu) : FillSpaceMenu(menu);
    menu.exec(at);
  };
}

// Empty functions detach the model from this view's RowCount and RowTextAt lambdas.
BaseMainForm::~BaseMainForm() { m_box->Model()->SetSource({}, {}); }

bool BaseMainForm::Layout(bool) { return isVisible(); }

QAction* BaseMainForm::AddItem(QMenu& menu, const char* label, int command) {
  QAction* action = menu.addAction(kit::ui::MnemonicText(label));
  action->setData(command);
  // The command is captured by value, so each action sends its own number through the virtual
  // OnCommand.
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  return action;
}

void BaseMainForm::AddHelpItems(QMenu& menu) {
  AddItem(menu, "Help ~index", VC_HELP_INDEX);
  AddItem(menu, "~General help", VC_HELP_GENERAL);
  AddItem(menu, "~Using help", VC_HELP_USING);
  AddItem(menu, "~Keys help", VC_HELP_KEYS);
}

bool BaseMainForm::MayOpen(int selected, const char* title) const {
  const UserSettings& s = CurrentSettings();
  // When AskBeforeOpening sees no need to ask, given the warning switch, its threshold and the
  // count, opening goes ahead; otherwise only OK allows it.
  if (!AskBeforeOpening(s.warnManyWindows != 0, s.manyWindowsThreshold, selected)) return true;
  return kit::ShowMessage(title, ManyWindowsText(selected), kit::MessageButtons::OkCancel, kit::MessageIcon::Question) ==
         kit::MBID_OK;
}

void BaseMainForm::Find(int command) {
  // A fresh find asks for the text and resets the last hit to -1; a cancelled dialog leaves both
  // the old text and the old position as they were.
  if (command == VC_FIND) {
    dialogs::ui::ListSearchForm form(this, m_searchText);
    if (form.exec() != QDialog::Accepted) return;
    m_searchText = form.Text();
    m_lastFind = -1;
  }
  bool forward = command != VC_FIND_PREVIOUS;
  int from = m_lastFind;
  // Searching backward with no earlier hit starts from RowCount(), one past the last row, instead
  // of from -1.
  if (!forward && from < 0) from = RowCount();
  int hit = FindRow(RowCount(), from, forward, m_searchText, [this](int row) { return RowTextAt(row); });
  // No hit sounds a warning and keeps m_lastFind, so the next "again" starts from the same place.
  if (hit < 0) return kit::Dialogs().Alarm(kit::WA_WARNING);
  m_lastFind = hit;
  m_box->SelectOnly(hit);
}

bool BaseMainForm::OnCommand(int command) {
  switch (command) {
    case VC_SELECT_ALL:
      m_box->SelectAllRows();
      return true;
    case VC_UNSELECT_ALL:
      m_box->UnselectAll();
      return true;
    case VC_FIND:
    case VC_FIND_AGAIN:
    case VC_FIND_PREVIOUS:
      Find(command);
      return true;
    case VC_HELP_INDEX:
      dialogs::ui::ShowHelp(dialogs::HelpTopic::Index);
      return true;
    case VC_HELP_GENERAL:
      dialogs::ui::ShowHelp(dialogs::HelpTopic::MainWindow);
      return true;
    case VC_HELP_USING:
      dialogs::ui::ShowHelp(dialogs::HelpTopic::UsingHelp);
      return true;
    case VC_HELP_KEYS:
      dialogs::ui::ShowHelp(dialogs::HelpTopic::Keys);
      return true;
    default:
      return false;
  }
}

}  // namespace shell::ui
