// The main window's commands: its actions (menu items, keys and tool-bar buttons), the rule that
// says which apply now, and what each one does.
#include <QAction>
#include <QFontDialog>
#include <QMenu>
#include <QTabWidget>

#include "addressing/ui/AddressListForm.h"
#include "addressing/ui/FilterListForm.h"
#include "addressing/ui/GroupListForm.h"
#include "compose/TemplateStore.h"
#include "dialogs/ui/ColorForm.h"
#include "dialogs/ui/HelpWindow.h"
#include "editor/EditorCommands.h"
#include "editor/ui/Editor.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/CommandActions.h"
#include "kit/ui/Mnemonics.h"
#include "shell/Commands.h"
#include "shell/ProfileList.h"
#include "shell/Session.h"
#include "shell/ViewCommands.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/OutBoxForm.h"
#include "store/StoreLayout.h"
#include "work/ui/PrintSetupForm.h"

namespace shell::ui {
namespace {

// The view's command for a main-window command the current view carries out; none for the others.
std::optional<ViewCommand> ViewCommandOf(int command) {
  // Only these fourteen commands map to a view command. Any other command returns nullopt, so
  // RunCommand goes on to the window-list test and then to the alarm.
  switch (command) {
    case CMD_OPEN:
      return VC_OPEN;
    case CMD_CLOSE_SELECTED:
      return VC_CLOSE;
    case CMD_SAVE_AS_TEXT:
      return VC_SAVE_AS_TEXT;
    case CMD_MOVE_TO_FOLDER:
      return VC_MOVE;
    case CMD_COPY_TO_FOLDER:
      return VC_COPY;
    case CMD_DELETE:
      return VC_DELETE;
    case CMD_PRINT_FORMATTED:
      return VC_PRINT_FORMATTED;
    case CMD_PRINT_DRAFT:
      return VC_PRINT_DRAFT;
    case CMD_SORT:
      return VC_SORT;
    case CMD_FIND:
      return VC_FIND;
    case CMD_FIND_AGAIN:
      return VC_FIND_AGAIN;
    case CMD_FIND_PREVIOUS:
      return VC_FIND_PREVIOUS;
    case CMD_TEXT_SEARCH:
      return VC_TEXT_SEARCH;
    case CMD_SELECT_HITS:
      return VC_SELECT_HITS;
    default:
      return std::nullopt;
  }
}

// Commands on the messages of a view: on the folder page they do nothing, where opening and
// closing act on the selected folders.
bool IsMessageRowCommand(int command) {
  // RunViewCommand uses this list to drop these commands on the folder-list page. Open, close,
  // sort and the find commands are not in it, so they still reach that page's view.
  switch (command) {
    case CMD_SAVE_AS_TEXT:
    case CMD_MOVE_TO_FOLDER:
    case CMD_COPY_TO_FOLDER:
    case CMD_DELETE:
    case CMD_PRINT_FORMATTED:
    case CMD_PRINT_DRAFT:
    case CMD_TEXT_SEARCH:
    case CMD_SELECT_HITS:
      return true;
    default:
      return false;
  }
}

}  // namespace

void MailWin::BuildCommands() {
  // The two callbacks tie every action to CommandEnabled for greying and to RunCommand for its
  // work. m_commands must exist before the menu is built, because MainMenu takes it by reference.
  m_commands = std::make_unique<kit::ui::CommandActions>(
      this, [this](int command) { return CommandEnabled(command); }, [this](int command) { RunCommand(command); });
  m_menu = new MainMenu(this, *m_commands);
  setMenuBar(m_menu);
  // PrepareMenu receives the menu's title, so one handler can serve every menu that is about to
  // show.
  m_menu->onPrepare = [this](const char* title, QMenu*) { PrepareMenu(title); };
  // The accelerator's key text is passed with its explicit size, so it needs no terminator, and is
  // read as Latin-1 into a QKeySequence on the action of a.command.
  auto keys = [this](const Accelerator& a) {
    m_commands->AddKeys(a.command, QKeySequence(QString::fromLatin1(a.keys.data(), qsizetype(a.keys.size()))));
  };
  for (const Accelerator& a : kMainAccelerators) keys(a);
  for (const Accelerator& a : kWindowListKeys) keys(a);
  // One refresh here makes the actions' enabled state match CommandEnabled before any menu has
  // been opened.
  RefreshCommands();
}

void MailWin::RefreshCommands() {
  // The null test lets this run before BuildCommands has made the actions.
  if (m_commands) m_commands->Refresh();
}

// This needs BuildCommands to have run, since m_commands is dereferenced without a check.
QAction* MailWin::CommandAction(int command) const { return m_commands->Find(command); }

void MailWin::RebuildWindowMenu(QMenu& menu) {
  // The menu is cleared and rebuilt on each opening, so it lists the folder pages and windows open
  // at that moment.
  menu.clear();
  menu.addAction(CommandAction(CMD_TILE));
  menu.addAction(CommandAction(CMD_CASCADE));
  menu.addSeparator();
  // Entries run through OnCommand, so they obey CommandEnabled. The shared Folder index action is
  // passed so that its keys and enabled state appear in this menu.
  AddWindowList(menu, [this](int command) { OnCommand(command); }, CommandAction(CMD_FOLDER_INDEX));
}

void MailWin::AddWindowList(QMenu& menu, const std::function<void(int)>& run, QAction* folderIndex) {
  // One entry per view: the inbox, the outbox, then up to 20 open folder pages (and the next one).
  std::vector<std::pair<int, std::string>> views{{0, "~Inbox message index"}, {1, "~Outbox message index"}};
  // The test f <= 20 admits indices 0 to 20. With 25 folder pages the entries run from "~1" to
  // "~21", and index 2 goes to slot FolderPageSlot(2) = 5.
  for (std::size_t f = 0; f < m_folderViews.size() && f <= 20; ++f) {
    // A page without a folder still gets an entry, labelled only with its number and the dash.
    const store::FolderEntry* folder = m_folderViews[f]->Folder();
    std::string label = "~";
    label += std::to_string(f + 1);
    label += " - ";
    if (folder) label += folder->description;
    views.emplace_back(FolderPageSlot(f), std::move(label));
  }
  // The entries hold only a QPointer to this window, so once the window is destroyed they are
  // skipped instead of running.
  QPointer<MailWin> self(this);
  auto go = [self, run](QAction* a, int command) {
    // The menu may outlive this window (an editor's): then its entries do nothing.
    QObject::connect(a, &QAction::triggered, a, [self, run, command] {
      if (self) run(command);
    });
  };
  // A view with no open windows gets a plain entry with item 0. Otherwise it gets a submenu: "~0 -
  // Index" is item 1, and window j is item 2 + j.
  for (const auto& [slot, label] : views) {
    BaseIndexForm* view = MessageView(slot);
    auto windows = view ? view->OpenWindows() : std::vector<QWidget*>{};
    if (windows.empty()) {
      go(menu.addAction(kit::ui::MnemonicText(label)), WindowListCommand(slot, 0));
      continue;
    }
    QMenu* sub = menu.addMenu(kit::ui::MnemonicText(label));
    go(sub->addAction(kit::ui::MnemonicText("~0 - Index")), WindowListCommand(slot, 1));
    for (std::size_t j = 0; j < windows.size(); ++j) {
      // WindowListMark(j) supplies the character after '&', which becomes that entry's mnemonic.
      QString text = QStringLiteral("&%1 - %2").arg(QChar(WindowListMark(int(j))), windows[j]->windowTitle());
      go(sub->addAction(text), WindowListCommand(slot, 2 + int(j)));
    }
  }
  menu.addSeparator();
  // Without a shared action, as in an editor's menu, a new entry sends CMD_FOLDER_INDEX through
  // `run`.
  if (folderIndex)
    menu.addAction(folderIndex);
  else
    go(menu.addAction(kit::ui::MnemonicText("~Folder index")), CMD_FOLDER_INDEX);
}

void MailWin::RunForAnotherWindow(int command) {
  // showNormal undoes minimizing before raise and activate, so the result of the command is
  // visible.
  showNormal();
  raise();
  activateWindow();
  OnCommand(command);
}

void MailWin::PrepareMenu(const char* title) {
  std::string menu = title;
  // The Window and Template menus are rebuilt rather than refreshed, so they return before
  // RefreshCommands.
  if (menu == "~Window") {
    if (QMenu* window = m_menu->Submenu("~Window")) RebuildWindowMenu(*window);
    return;
  }
  if (menu == "~Template maintenance") {
    if (QMenu* templates = m_menu->Submenu("~Template maintenance")) RebuildTemplateMenu(*templates);
    return;
  }
  // Every other menu gets its items' enabled state recomputed just before it shows.
  RefreshCommands();
  if (menu == "~Options") {
    // Under the noToolbar option the whole Toolbar submenu is greyed, not just its items.
    m_menu->Submenu("~Toolbar")->setEnabled(!CurrentOptions().noToolbar);
    m_menu->Item(CMD_STATUSBAR)->setChecked(m_viewFlags & kViewStatusBar);
    m_menu->Item(CMD_MAJOR_TABS)->setChecked(m_viewFlags & kViewMajorTabs);
  } else if (menu == "~Toolbar") {
    m_menu->Item(CMD_TOOLBAR_DISPLAY)->setChecked(m_viewFlags & kViewToolbar);
    // The loop relies on TB_TOP to TB_BOTTOM being consecutive values, and checks exactly the
    // current location.
    for (int location = TB_TOP; location <= TB_BOTTOM; ++location)
      m_menu->Item(ToolbarPlaceCommand(location))->setChecked(location == m_toolbarLocation);
  }
}

MailWin::RowState MailWin::CurrentRows() const {
  // With no current view, all three flags stay false.
  RowState state;
  BaseMainForm* view = CurrentView();
  if (!view) return state;
  std::vector<int> rows = view->Box()->SelectedRows();
  state.selected = !rows.empty();
  // allOpen starts true only when rows are selected, so an empty selection gives false. Example:
  // rows {3, 7} with only 3 open give allOpen false and anyOpen true.
  state.allOpen = state.selected;
  // On the folder-list page this cast gives null, and the folder branch below is used instead.
  auto* messages = dynamic_cast<BaseIndexForm*>(view);
  for (int row : rows) {
    // On the folder page a row is open when its folder has a page.
    bool open = false;
    if (messages) {
      const store::MailEntry* e = messages->EntryAt(row);
      open = e && messages->IsOpen(*e);
    } else if (view == m_folderIndex) {
      const store::FolderEntry* f = m_folderIndex->EntryAt(row);
      // A folder counts as open when FolderSlot finds its page, that is, when it returns 0 or
      // more.
      open = f && FolderSlot(*f) >= 0;
    }
    state.allOpen = state.allOpen && open;
    state.anyOpen = state.anyOpen || open;
  }
  return state;
}

bool MailWin::CommandEnabled(int command) const {
  BaseMainForm* view = CurrentView();
  auto* messages = dynamic_cast<BaseIndexForm*>(view);
  const bool folderList = view && view == m_folderIndex;
  switch (command) {
    case CMD_RESET_POP_COUNTER:
    case CMD_PURGE:
      // Counting and purging only mean something while the server keeps what was fetched: set in
      // remove mode, the counter would make the next check delete messages it never fetched.
      return CurrentSettings().removeFromServer == 0;
    case CMD_LOGIN:
    case CMD_LOGOUT:
      // Log-in and log-out apply only when the profile list in the current directory has entries.
      return !ReadProfileList(".").empty();
    case CMD_TOOLBAR_DISPLAY:
    case CMD_TOOLBAR_TOP:
    case CMD_TOOLBAR_LEFT:
    case CMD_TOOLBAR_RIGHT:
    case CMD_TOOLBAR_BOTTOM:
      return !CurrentOptions().noToolbar;
    case CMD_SELECT_HITS:
      return messages && messages->HasSearchHits();
    case CMD_OPEN: {
      // Opening acts on the selected messages, and on the folder page on the selected folders.
      RowState rows = CurrentRows();
      // Example: on the folder-list page, with two folders selected and only one of them having a
      // page, Open is enabled.
      return (messages || folderList) && rows.selected && !rows.allOpen;
    }
    case CMD_CLOSE_SELECTED:
      // A folder's own page closes itself.
      return CurrentSlot() >= kFirstFolderSlot || ((messages || folderList) && CurrentRows().anyOpen);
    case CMD_CLOSE_ALL:
      return messages && !messages->OpenWindows().empty();
    case CMD_PRINT_FORMATTED:
    case CMD_PRINT_DRAFT:
    case CMD_MOVE_TO_FOLDER:
    case CMD_COPY_TO_FOLDER:
    case CMD_DELETE:
      return messages && CurrentRows().selected;
    case CMD_TEMPLATE_NEW:
      // New template is always greyed, whatever the state.
      return false;
    default:
      // Every other command is enabled, including those that RunCommand only answers with the
      // alarm.
      return true;
  }
}

// Going through the action, and not straight to RunCommand, makes commands from other windows and
// keys follow the same enabled rule.
void MailWin::OnCommand(int command) { m_commands->Trigger(command); }

void MailWin::RunCommand(int command) {
  // Help commands are handled before the switch, so none of its cases can catch them.
  if (dialogs::ui::RunHelpCommand(this, command)) return;
  switch (command) {
    case CMD_TOOLBAR_DISPLAY:
      SetViewFlag(kViewToolbar, !(m_viewFlags & kViewToolbar));
      return;
    case CMD_TOOLBAR_TOP:
    case CMD_TOOLBAR_LEFT:
    case CMD_TOOLBAR_RIGHT:
    case CMD_TOOLBAR_BOTTOM:
      // The location is stored in the profile before the bar is moved, and the bar is then shown
      // even if it was hidden.
      m_toolbarLocation = ToolbarLocationOf(command);
      m_profile.SetToolbarLocation(m_toolbarLocation);
      PlaceToolBar(m_toolbarLocation);
      SetViewFlag(kViewToolbar, true);  // moving a hidden bar shows it
      return;
    case CMD_STATUSBAR:
      SetViewFlag(kViewStatusBar, !(m_viewFlags & kViewStatusBar));
      return;
    case CMD_MAJOR_TABS:
      SetViewFlag(kViewMajorTabs, !(m_viewFlags & kViewMajorTabs));
      return;
    case CMD_COLORS: {
      dialogs::ui::ColorForm form(this, m_profile.ForegroundColor(), m_profile.BackgroundColor());
      // If the dialog is cancelled, both colours and the lists stay as they were.
      if (form.exec() != QDialog::Accepted) return;
      m_profile.SetForegroundColor(form.Foreground());
      m_profile.SetBackgroundColor(form.Background());
      ApplyListColors();
      return;
    }
    case CMD_FONT: {
      bool ok = false;
      QFont font = QFontDialog::getFont(&ok, this->font(), this);
      // setFont applies the chosen font to this window and, through Qt's inheritance, to its child
      // widgets.
      if (ok) setFont(font);
      return;
    }
    case CMD_EXIT:
      // close() raises closeEvent, so Exit takes the same path as closing the window.
      close();
      return;
    case CMD_NEW_MESSAGE:
      m_inbox->NewMessage();
      return;
    case CMD_FOLDER_INDEX:
      // Major tab 0 holds the minor notebook, and slot 2 of that notebook is the folder list.
      m_majorTabs->setCurrentIndex(0);
      m_minorTabs->setCurrentIndex(kFolderListSlot);
      return;
    case CMD_TILE:
    case CMD_CASCADE:
      ArrangeWindows(command == CMD_TILE);
      return;
    case CMD_SETTINGS_NETWORK:
    case CMD_SETTINGS_PREFERENCES:
    case CMD_SETTINGS_PRINTING:
    case CMD_SETTINGS_PROMPTS:
      // The settings pages write the profile file, so they are refused while logged out.
      if (RefuseWhileLoggedOut()) return;
      OpenSettings(SettingsPageOf(command), false);
      return;
    case CMD_LOGIN:
      // Log-in and log-out are posted, so they run after this command has returned. The argument 1
      // on log-out asks for confirmation.
      Post(UM_LOGIN);
      return;
    case CMD_LOGOUT:
      Post(UM_LOGOUT, 1);  // from the menu: ask first
      return;
    case CMD_ADD_PROFILE:
      AddProfile();
      return;
    case CMD_RESET_POP_COUNTER:
      ResetPopCounter();
      return;
    case CMD_CHECK_MAIL:
      RequestMailCheck();
      return;
    case CMD_PURGE:
      Purge();
      return;
    case CMD_ADDRESS_BOOK: {
      // The dialogs run modally, so each form can keep a reference to its store for the whole
      // exec.
      addressing::ui::AddressListForm form(this, *m_addressBook);
      form.exec();
      return;
    }
    case CMD_ADDRESS_GROUPS: {
      addressing::ui::GroupListForm form(this, *m_groups, m_addressBook.get());
      form.exec();
      return;
    }
    case CMD_FILTERS: {
      addressing::ui::FilterListForm form(this, *m_filters, FilterFormContext());
      form.exec();
      return;
    }
    case CMD_PRINTER_SETUP:
      work::ui::RunPrinterSetup(this);
      return;
    case CMD_CALENDAR:
      ToggleCalendar();
      return;
    case CMD_CALCULATOR:
      OpenCalculator();
      return;
    case CMD_EDITOR:
    case CMD_EDIT_SIGNATURE:
      OpenEditor(command);
      return;
    case CMD_CLOSE_ALL:
      // Close-all acts only on a message view. On the folder-list page the cast fails and nothing
      // happens.
      if (auto* view = dynamic_cast<BaseIndexForm*>(CurrentView())) view->CloseAllWindows();
      return;
    default:
      break;
  }
  // Template commands are tested first. The index is checked against the names the menu last
  // showed, so an out-of-range section falls through to the later tests and, failing those, to the
  // alarm.
  if (const int section = TemplateSectionOf(command); section >= 0 && section < int(m_templateMenuNames.size()))
    return EditTemplateSection(section);
  if (std::optional<ViewCommand> viewCommand = ViewCommandOf(command)) return RunViewCommand(command, *viewCommand);
  if (IsWindowListCommand(command)) return GoToWindowListEntry(WindowListEntryOf(command));
  // Everything else needs a part of the program this window does not have yet.
  kit::Dialogs().Alarm(kit::WA_WARNING);
}

void MailWin::RunViewCommand(int command, ViewCommand viewCommand) {
  const int slot = CurrentSlot();
  if (command == CMD_CLOSE_SELECTED && slot >= kFirstFolderSlot)
    return CloseFolderPage(*m_folderViews[FolderPageIndex(slot)]->Folder());
  BaseMainForm* view = CurrentView();
  // On the folder-list page, message-row commands are dropped without a sound.
  if (view && !(view == m_folderIndex && IsMessageRowCommand(command))) view->OnCommand(viewCommand);
  // Moving and deleting change the message counts, so the status lines are recomputed.
  if (command == CMD_MOVE_TO_FOLDER || command == CMD_DELETE) RefreshStatusLines();
}

void MailWin::GoToWindowListEntry(WindowListEntry entry) {
  // m_statusLines has one label per page slot, so this test rejects slots that are not open.
  if (entry.slot >= int(m_statusLines.size())) return;
  // Items 0 and 1 go to the view's page, the next ones to its open windows.
  if (entry.item <= 1) {
    m_majorTabs->setCurrentIndex(0);
    m_minorTabs->setCurrentIndex(entry.slot);
    return;
  }
  BaseIndexForm* view = MessageView(entry.slot);
  if (!view) return;
  auto windows = view->OpenWindows();
  // The window list is read again here, and j is checked against it, because windows may have
  // closed since the menu was built.
  const std::size_t j = std::size_t(entry.item - 2);
  if (j >= windows.size()) return;
  QWidget* w = windows[j];
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

void MailWin::RebuildTemplateMenu(QMenu& menu) {
  menu.clear();
  menu.addAction(CommandAction(CMD_TEMPLATE_NEW));
  menu.addSeparator();
  // The names are rebuilt in menu order, so entry i of the menu and m_templateMenuNames[i] always
  // refer to the same section.
  m_templateMenuNames.clear();
  compose::TemplateStore* templates = compose::RegisteredTemplates();
  // With no registered store, the menu holds only New and its separator.
  if (!templates) return;
  for (const compose::MessageTemplate& section : templates->Sections()) {
    // Section names are shown as written: no mnemonic of their own.
    QString label = kit::ui::DisplayText(section.name);
    // Doubling '&' makes Qt show the character literally instead of taking it as a mnemonic.
    label.replace(u'&', QStringLiteral("&&"));
    QAction* item = menu.addAction(label);
    // The command is made from the current size before the push, so the first section gets
    // TemplateSectionCommand(0).
    const int command = TemplateSectionCommand(int(m_templateMenuNames.size()));
    item->setData(command);
    connect(item, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_templateMenuNames.push_back(section.name);
  }
}

void MailWin::EditTemplateSection(int index) {
  compose::TemplateStore* templates = compose::RegisteredTemplates();
  if (!templates) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // The file may have changed since the menu was shown: the section is the one of that name, at the
  // same place when it is still there.
  const std::string& name = m_templateMenuNames[std::size_t(index)];
  std::vector<compose::MessageTemplate> sections = templates->Sections();
  const compose::MessageTemplate* chosen = nullptr;
  // Example: the menu showed [A, B, C] and the file now holds [A, C]. Index 2 names C, sections[2]
  // does not exist, and the search below finds C at position 1.
  if (std::size_t(index) < sections.size() && sections[std::size_t(index)].name == name)
    chosen = &sections[std::size_t(index)];
  for (std::size_t i = 0; !chosen && i < sections.size(); ++i)
    if (sections[i].name == name) chosen = &sections[i];
  if (!chosen) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // The editor is not kept here; per the header, editors delete themselves when closed. If loading
  // the section fails, it is closed at once.
  auto* editor = new editor::ui::Editor(1, {}, Ref());
  if (!editor->LoadSection(templates->FileName(), {chosen->start, chosen->end}, chosen->name)) editor->close();
}

void MailWin::OpenEditor(int command) {
  if (command == CMD_EDIT_SIGNATURE) {
    // The signature editor opens straight on the signature file and is not kept either.
    new editor::ui::Editor(0, std::string(store::kSignatureFile), Ref());
    return;
  }
  auto* editor = new editor::ui::Editor(0, {}, Ref());
  // Without a file name, the editor's own Open command asks the user for one.
  editor->OnCommand(editor::ED_OPEN);  // it asks for a file
}

}  // namespace shell::ui
