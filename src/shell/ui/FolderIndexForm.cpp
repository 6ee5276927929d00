/*
 * Shows the folder list as rows of the cell box and carries out the folder commands: open, close,
 * new, edit, delete, rebuild and sort. The list is read from m_path and kept in m_folders;
 * LoadRows reads it again only when the path differs, and SetFolderListPath drops the cached list
 * so that it is always read. Each row's size, time and message count are taken from the folder's
 * index file on disk whenever the row text is asked for. Pages are opened, closed and told of
 * changes through the openPage, closePage and pageChanged callbacks, and edits and deletions are
 * written back with SaveFolderList. Filter results arrive as posted messages and are applied on
 * the window thread.
 */
#include "shell/ui/FolderIndexForm.h"

#include "addressing/FolderUpdate.h"

#include <QStyle>
#include <cstdio>
#include <sys/stat.h>

#include "dialogs/ui/FolderForm.h"
#include "dialogs/ui/SortOrderForm.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/Mnemonics.h"
#include "shell/ViewCommands.h"
#include "shell/IndexRows.h"
#include "shell/WindowMessages.h"
#include "store/FolderDirectory.h"
#include "store/MessageCounter.h"
#include "store/Problem.h"
#include "store/StoreLayout.h"

namespace shell::ui {
namespace {

// When stat fails, the facts stay value-initialised; otherwise size and last change come from the
// file's metadata and the count from ReadMessageCtr.
FolderRowFacts FactsOf(const std::string& indexPath) {
  FolderRowFacts facts;
  struct stat info {};
  if (::stat(indexPath.c_str(), &info) != 0) return facts;
  facts.size = std::int64_t(info.st_size);
  facts.lastChange = std::int64_t(info.st_mtime);
  facts.messageCount = store::ReadMessageCtr(indexPath);
  return facts;
}

}  // namespace

FolderIndexForm::FolderIndexForm(QWidget* owner, std::string folderListPath)
    : BaseMainForm(owner, "FolderIndex"), m_path(std::move(folderListPath)) {
  kit::ui::CellBoxModel* model = m_box->Model();
  model->SetColumnTitles(kFolderListColumnTitles);
  using kit::ui::CellAttribute;
  model->SetAttribute(kAttrFolderOpen, CellAttribute{QIcon::fromTheme("folder-open", style()->standardIcon(QStyle::SP_DirOpenIcon)), QColor(), true});
  model->SetAttribute(kAttrFolderClosed, CellAttribute{QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirClosedIcon)), QColor(), false});
  model->SetAttribute(kAttrFolderHasNew, CellAttribute{QIcon(), QColor(176, 0, 0), true});
  // The model pulls rows through these lambdas on demand; the base destructor replaces them with
  // empty ones.
  model->SetSource([this] { return RowCount(); }, [this](int row) { return RowTextAt(row); });
  m_box->SetColumnWidths({26, 160, 60, 40, 50, 120, 70, 10, 60});
  FinishInitialisation();
}

void FolderIndexForm::SetFolderListPath(std::string path) {
  m_path = std::move(path);
  // Dropping the list makes LoadRows read the file even when the new path equals the old one.
  m_folders.reset();
  LoadRows();
}

void FolderIndexForm::LoadRows() {
  // The list is read only when none is held or the one held belongs to another path; otherwise the
  // model just asks for every row again, which reads each folder's file facts again.
  if (!m_folders || m_folders->path != m_path) m_folders = store::LoadFolderList(m_path);
  m_box->Model()->Reload();
  ListChanged();
}

int FolderIndexForm::RowCount() const { return m_folders ? int(m_folders->entries.Count()) : 0; }

store::FolderEntry* FolderIndexForm::EntryAt(int row) const {
  // A negative row gives null; the upper bound is left to At.
  return m_folders && row >= 0 ? m_folders->entries.At(std::size_t(row)) : nullptr;
}

// A linear scan by pointer identity; -1 when the entry is not in the list.
int FolderIndexForm::RowOf(const store::FolderEntry* entry) const {
  for (int row = 0, n = RowCount(); row < n; ++row)
    if (EntryAt(row) == entry) return row;
  return -1;
}

std::string FolderIndexForm::UserDirectory() const { return m_folders ? store::FolderUserDirectory(*m_folders) : ""; }

std::string FolderIndexForm::RowTextAt(int row) const {
  const store::FolderEntry* f = EntryAt(row);
  if (!f) return {};
  // A folder without a directory shows default facts; the others are read from <user
  // directory>/<directory>/<kFolderIndex> at the moment the row is drawn.
  FolderRowFacts facts = f->directory.empty() ? FolderRowFacts{}
                                              : FactsOf(UserDirectory() + "/" + f->directory + "/" + std::string(store::kFolderIndex));
  facts.pageOpen = PageOpen(*f);
  return FolderRowText(*f, facts);
}

std::vector<store::FolderEntry*> FolderIndexForm::SelectedFolders() const {
  std::vector<store::FolderEntry*> out;
  for (int row : m_box->SelectedRows())
    if (store::FolderEntry* f = EntryAt(row)) out.push_back(f);
  return out;
}

// The dialog fills a fresh entry and CreateFolder adds it to the list; on a null result the error
// is shown and the rows are left as they were.
store::FolderEntry* FolderIndexForm::NewFolder() {
  if (!m_folders) return nullptr;
  auto entry = store::NewFolderEntry();
  dialogs::ui::FolderForm form(this, "", "", UserDirectory(), false);
  if (form.exec() != QDialog::Accepted) return nullptr;
  store::UpdateFolderEntry(*entry, form.Name(), form.TabText(), form.InMoveCopyMenus());
  store::FolderEntry* made = store::CreateFolder(*m_folders, std::move(entry), UserDirectory());
  if (!made) {
    kit::ShowMessage(std::string(store::kCreateFolderErrorTitle), std::string(store::kCannotCreateFolderDirectory));
    return nullptr;
  }
  m_box->Model()->Reload();
  ListChanged();
  return made;
}

void FolderIndexForm::FolderUpdated(store::FolderEntry& folder) {
  // Only this folder's row is redrawn; an open page is told as well.
  m_box->Model()->RowChanged(RowOf(&folder));
  if (PageOpen(folder) && pageChanged) pageChanged(folder);
}

void FolderIndexForm::Open() {
  auto folders = SelectedFolders();
  // Folders already open are skipped; each one opened has its new count cleared first, so its
  // redrawn row no longer counts new mail.
  if (folders.empty() || !MayOpen(int(folders.size()), "Outbox Item Open - Multiple Windows")) return;
  for (store::FolderEntry* f : folders) {
    if (PageOpen(*f)) continue;
    // A failed save is reported, but the page still opens.
    if (store::ClearNewCount(*m_folders, *f) < 0) store::ShowProblem("%s could not be saved", m_folders->path.c_str());
    if (openPage) openPage(*f);
    m_box->Model()->RowChanged(RowOf(f));
  }
}

// Rows are redrawn even for folders that were not open.
void FolderIndexForm::Close() {
  for (store::FolderEntry* f : SelectedFolders()) {
    if (PageOpen(*f) && closePage) closePage(*f);
    m_box->Model()->RowChanged(RowOf(f));
  }
}

// Only the first selected folder is edited; afterwards the entry is moved to its sorted place, the
// list is saved and every row is reloaded, since positions may have shifted.
void FolderIndexForm::Edit() {
  auto folders = SelectedFolders();
  if (folders.empty()) return;
  store::FolderEntry& f = *folders.front();
  dialogs::ui::FolderForm form(this, f.description, f.tabText, UserDirectory() + "/" + f.directory, f.inMoveCopyMenus);
  if (form.exec() != QDialog::Accepted) return;
  store::UpdateFolderEntry(f, form.Name(), form.TabText(), form.InMoveCopyMenus());
  m_folders->entries.Reposition(&f);
  store::SaveFolderList(*m_folders);
  m_box->Model()->Reload();
}

void FolderIndexForm::Delete() {
  auto folders = SelectedFolders();
  if (folders.empty()) return;
  // One suffix makes both nouns plural: 1 gives "folder", 3 gives "folders".
  const char* s = folders.size() == 1 ? "" : "s";
  char text[300];
  std::snprintf(text, sizeof text,
                "You have requested to delete %d message folder%s.\n\nAre you sure you wish to delete the marked "
                "folder%s?\n\n",
                int(folders.size()), s, s);
  if (kit::ShowMessage("Folder Delete", text, kit::MessageButtons::OkCancel, kit::MessageIcon::Question) != kit::MBID_OK)
    return;
  std::string userDirectory = UserDirectory();
  for (store::FolderEntry* f : folders) {
    // The page's view holds the folder's list and files open; it goes first.
    if (PageOpen(*f) && closePage) closePage(*f);
    // The count is read from the index file, not from the row; a folder without a directory
    // reports 0.
    long count = f->directory.empty()
                     ? 0
                     : store::ReadMessageCtr(userDirectory + "/" + f->directory + "/" + std::string(store::kFolderIndex));
    char ask[400];
    std::snprintf(ask, sizeof ask, "The folder described as \"%s\" contains %ld message%s.\n\nDelete this folder?\n\n",
                  f->description.c_str(), count, count == 1 ? "" : "s");
    // Declining skips only this folder; the rest are still asked one by one.
    if (kit::ShowMessage("Folder Delete", ask, kit::MessageButtons::OkCancel, kit::MessageIcon::Question) !=
        kit::MBID_OK)
      continue;
    store::DeleteFolderFiles(*f, userDirectory);
    // The entry leaves the list after its files are deleted; the list is saved once, after the
    // loop.
    m_folders->entries.Remove(f);
  }
  store::SaveFolderList(*m_folders);
  m_box->Model()->Reload();
  ListChanged();
}

// Open pages are closed before their index is rebuilt and stay closed; each row is redrawn to show
// the new facts.
void FolderIndexForm::Rebuild() {
  auto folders = SelectedFolders();
  if (folders.empty()) return;
  if (kit::ShowMessage("Rebuild Folder Index", "Rebuild the index lists for the marked folders?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question) != kit::MBID_OK)
    return;
  for (store::FolderEntry* f : folders) {
    if (PageOpen(*f) && closePage) closePage(*f);
    store::RebuildFolderIndex(*f, UserDirectory());
    m_box->Model()->RowChanged(RowOf(f));
  }
}

void FolderIndexForm::Sort() {
  if (!m_folders) return;
  // The dialog works on a copy, so a cancel leaves the list's order untouched; the order is
  // written to disk only when the dialog says it was saved, but the list is re-sorted either way.
  store::FolderSortSpec order = m_folders->sortSpec;
  dialogs::ui::FolderSortOrderForm form(this, order);
  if (form.exec() != QDialog::Accepted) return;
  m_folders->sortSpec = order;
  if (form.Saved()) store::WriteFolderSortSpec(*m_folders);
  store::ResortFolderList(*m_folders);
  m_box->Model()->Reload();
}

void FolderIndexForm::OnMessage(kit::PostedMessage& m) {
  // Messages that arrive before a list is loaded are dropped.
  if (!m_folders) return;
  switch (m.id) {
    case UM_FOLDERSCHANGED:
      // Only the list in memory is saved; the rows are not reloaded.
      store::SaveFolderList(*m_folders);
      return;
    case UM_FOLDERUPDATED:
      // The filters name the folder by its directory and say how many messages they filed into it;
      // the new count is raised here, on the window thread that owns the list.
      if (auto* update = m.PayloadAs<addressing::FolderUpdate>()) {
        if (store::FolderEntry* f = addressing::ApplyFolderUpdate(*m_folders, *update)) FolderUpdated(*f);
      } else if (auto* directory = m.PayloadAs<std::string>()) {
        if (store::FolderEntry* f = m_folders->entries.FindIf(
                [&](const store::FolderEntry& e) { return e.directory == *directory; }))
          FolderUpdated(*f);
      }
      return;
    default:
      return;
  }
}

bool FolderIndexForm::OnCommand(int command) {
  switch (command) {
    case VC_OPEN:
      Open();
      return true;
    case VC_CLOSE:
      Close();
      return true;
    case VC_NEW_FOLDER:
      NewFolder();
      return true;
    case VC_EDIT_FOLDER:
      Edit();
      return true;
    case VC_DELETE:
      Delete();
      return true;
    case VC_REBUILD:
      Rebuild();
      return true;
    case VC_SORT:
      Sort();
      return true;
    case VC_PRINT_FORMATTED:
      store::ShowProblem("Print!");
      return true;
    case VC_RESEND:
      store::ShowProblem("Resend!");
      return true;
    case VC_MOVE:
      store::ShowProblem("Move!");
      return true;
    case VC_COPY:
      store::ShowProblem("Copy!");
      return true;
    default:
      // The base returns false for any command it does not know either.
      return BaseMainForm::OnCommand(command);
  }
}

void FolderIndexForm::FillRowMenu(QMenu& menu) {
  AddItem(menu, "~Open", VC_OPEN);
  AddItem(menu, "~Edit...", VC_EDIT_FOLDER);
  AddItem(menu, "~New...", VC_NEW_FOLDER);
  AddItem(menu, "~Close", VC_CLOSE);
  menu.addAction(kit::ui::MnemonicText("~Print summary..."));
  AddHelpItems(menu);
  AddItem(menu, "Select ~all", VC_SELECT_ALL);
  AddItem(menu, "~Unselect all", VC_UNSELECT_ALL);
  AddItem(menu, "~Sort list...", VC_SORT);
  AddItem(menu, "~Rebuild message index...", VC_REBUILD);
  AddItem(menu, "~Delete...", VC_DELETE);
  menu.addAction(kit::ui::MnemonicText("P~ickup"));
  menu.addAction(kit::ui::MnemonicText("~Drop"));
}

// The space menu offers only commands that need no selected row.
void FolderIndexForm::FillSpaceMenu(QMenu& menu) {
  AddItem(menu, "~New...", VC_NEW_FOLDER);
  AddHelpItems(menu);
  AddItem(menu, "Select ~all", VC_SELECT_ALL);
  AddItem(menu, "~Unselect all", VC_UNSELECT_ALL);
  AddItem(menu, "~Sort list...", VC_SORT);
}

}  // namespace shell::ui
