/*
 * Shared behaviour of the index views: a cell box whose rows come from a mail list loaded from
 * m_path, the message windows opened from those rows, and the row commands (open, delete, move or
 * copy to folders, save as text, print, rebuild, sort and text search). The box model pulls its
 * row count and text through RowCount and RowTextAt. So after a change to m_list, the code calls
 * the model's Reload or RowChanged and then ListChanged. Open windows are kept in m_windows by
 * message file name and window number. They report their closing with UM_MESSAGECLOSED, which
 * OnMessage routes to MessageClosed. Entries are looked up again by file name after anything that
 * can reload the list, because rows are positions in it.
 */
#include "shell/ui/BaseIndexForm.h"

#include <QFileDialog>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "addressing/MailListSearch.h"
#include "addressing/SearchExpression.h"
#include "dialogs/ui/FileExistsForm.h"
#include "dialogs/ui/ListSearchForm.h"
#include "dialogs/ui/PickFolderForm.h"
#include "dialogs/ui/SortOrderForm.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/Mnemonics.h"
#include "shell/ViewCommands.h"
#include "shell/IndexRows.h"
#include "shell/SaveAsText.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "compose/ui/EditHeaderForm.h"
#include "compose/ui/MessageWin.h"
#include "shell/ui/OutBoxForm.h"
#include "store/FolderList.h"
#include "store/MailEntry.h"
#include "work/MessagePrinting.h"
#include "work/MailService.h"
#include "work/PrintThread.h"
#include "work/ui/DocumentPrinter.h"
#include "work/ui/PrintSetupForm.h"

namespace shell::ui {

// A theme icon when the desktop has one, else a small disc of the colour with a letter.
QIcon BaseIndexForm::StatusIcon(const QColor& colour, char letter) {
  // Picks the theme icon name by status letter, and any other letter, such as '*', maps to
  // "mail-mark-important". The painted disc is only the fallback handed to fromTheme.
  const char* themeName = letter == 'N' ? "mail-unread" : letter == 'Y' ? "mail-read" : letter == 'R' ? "mail-replied"
                          : letter == 'S' ? "mail-sent" : letter == '>' ? "mail-queued" : "mail-mark-important";
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  // A 14-pixel disc, inset one pixel inside the 16×16 pixmap.
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(letter)));
  return QIcon::fromTheme(themeName, QIcon(pixmap));
}

// The caller supplies the attribute numbers, so each view decides which slots stand for read, new
// and replied. Only the new state has its flag set.
void BaseIndexForm::SetStatusAttributes(int read, int fresh, int replied) {
  using kit::ui::CellAttribute;
  kit::ui::CellBoxModel* model = m_box->Model();
  model->SetAttribute(read, CellAttribute{StatusIcon(QColor(140, 140, 140), 'Y'), QColor(), false});
  model->SetAttribute(fresh, CellAttribute{StatusIcon(QColor(40, 80, 200), 'N'), QColor(0, 0, 160), true});
  model->SetAttribute(replied, CellAttribute{StatusIcon(QColor(120, 60, 160), 'R'), QColor(96, 96, 96), false});
}

void BaseIndexForm::FitDateColumn() {
  // Column 3 shows date and time, measured here with a wide sample in bold. The width is only ever
  // increased, so a wider column keeps its width.
  constexpr int kDateColumn = 3;
  QString sample = QString::fromStdString(RowDate("88/12/28") + " " + RowTime("23:58"));
  QFont bold = m_box->font();  // new rows are shown in bold
  bold.setBold(true);
  // The 16 pixels are a margin beyond the measured text.
  int needed = QFontMetrics(bold).horizontalAdvance(sample) + 16;
  if (needed > m_box->columnWidth(kDateColumn)) m_box->setColumnWidth(kDateColumn, needed);
}

BaseIndexForm::BaseIndexForm(QWidget* owner, std::string placementName, std::string indexPath)
    : BaseMainForm(owner, std::move(placementName)), m_path(std::move(indexPath)) {
  kit::ui::CellBoxModel* model = m_box->Model();
  // A row is emphasised while its message is shown in one of this view's windows.
  model->emphasised = [this](int row) {
    const store::MailEntry* e = EntryAt(row);
    return e && IsOpen(*e);
  };
  // The model holds no copy of the rows; it asks these callbacks each time it needs a count or row
  // text.
  model->SetSource([this] { return RowCount(); }, [this](int row) { return RowTextAt(row); });
  using kit::ui::CellAttribute;
  // These three attributes are set by every view; the read, new and replied ones come later
  // through SetStatusAttributes.
  model->SetAttribute(kAttrNewArrival, CellAttribute{StatusIcon(QColor(220, 40, 40), '*'), QColor(176, 0, 0), true});
  model->SetAttribute(kAttrOutgoingUnsent, CellAttribute{StatusIcon(QColor(230, 150, 30), '>'), QColor(128, 64, 0), false});
  model->SetAttribute(kAttrOutgoingSent, CellAttribute{StatusIcon(QColor(60, 160, 60), 'S'), QColor(0, 96, 0), false});
}

BaseIndexForm::~BaseIndexForm() {
  // After CloseAllWindows, only the windows that refused to close remain listed, and each of those
  // gets ForgetIndex before this form goes away.
  CloseAllWindows();
  for (auto& open : m_windows)
    if (auto* window = dynamic_cast<compose::ui::MessageWin*>(open.window.data())) window->ForgetIndex();
}

void BaseIndexForm::SetIndexPath(std::string path) {
  // Windows of the old index are closed first. m_list is reset so LoadRows loads the new path, and
  // the hits are cleared because they name entries of the old list.
  CloseAllWindows();
  m_path = std::move(path);
  m_list.reset();
  m_hits.clear();
  LoadRows();
}

void BaseIndexForm::LoadRows() {
  // Loads only when there is no list or it belongs to another path, so a repeated call reuses the
  // loaded list.
  if (!m_list || m_list->path != m_path) m_list = store::LoadMailList(m_path);
  m_box->Model()->Reload();
  ListChanged();
}

void BaseIndexForm::ReloadList() {
  // Without a list yet this falls back to a full load.
  if (!m_list) return LoadRows();
  store::ReloadMailList(*m_list);
  m_box->Model()->Reload();
  ListChanged();
}

int BaseIndexForm::RowCount() const { return m_list ? int(m_list->entries.Count()) : 0; }

store::MailEntry* BaseIndexForm::EntryAt(int row) const {
  // Negative rows, such as RowOf's -1, give null without reaching the list.
  return m_list && row >= 0 ? m_list->entries.At(std::size_t(row)) : nullptr;
}

std::string BaseIndexForm::RowTextAt(int row) const {
  const store::MailEntry* e = EntryAt(row);
  return e ? RowText(*e, row) : std::string();
}

// A linear search by pointer that returns -1 when the entry is not in the list.
int BaseIndexForm::RowOf(const store::MailEntry* entry) const {
  for (int row = 0, n = RowCount(); row < n; ++row)
    if (EntryAt(row) == entry) return row;
  return -1;
}

void BaseIndexForm::RowChanged(const store::MailEntry& entry) { m_box->Model()->RowChanged(RowOf(&entry)); }

bool BaseIndexForm::IsOpen(const store::MailEntry& entry) const {
  // Records whose window is already gone are skipped.
  for (const auto& [name, window, number] : m_windows)
    if (window && name == entry.fileName()) return true;
  return false;
}

std::vector<QWidget*> BaseIndexForm::OpenWindows() const {
  std::vector<QWidget*> out;
  for (const auto& [name, window, number] : m_windows)
    if (window) out.push_back(window.data());
  return out;
}

void BaseIndexForm::CloseSelectedWindows() {
  // Each window showing a selected entry is asked to close; its record leaves m_windows later,
  // through UM_MESSAGECLOSED.
  for (int row : m_box->SelectedRows())
    if (const store::MailEntry* e = EntryAt(row))
      for (auto& [name, window, number] : m_windows)
        if (window && name == e->fileName()) window->close();
}

void BaseIndexForm::CloseAllWindows() {
  // Closing posts UM_MESSAGECLOSED, which finds nothing left to forget.
  auto windows = std::move(m_windows);
  // A moved-from vector is valid but in an unspecified state, so clear makes it empty before
  // refusers are pushed back.
  m_windows.clear();
  for (auto& open : windows) {
    if (!open.window) continue;
    // A window whose writer keeps the changes (the close question) stays open, and listed.
    if (!open.window->close()) m_windows.push_back(open);
  }
  // m_box is checked because the destructor also calls this.
  if (m_box) m_box->viewport()->update();
  CommandStateChanged();
}

void BaseIndexForm::Open() {
  std::vector<int> rows = m_box->SelectedRows();
  // MayOpen gets the number of selected rows and may refuse to open that many windows.
  if (rows.empty() || !MayOpen(int(rows.size()), "Mail Message Open - Multiple Windows")) return;
  bool changed = false;
  for (int row : rows) {
    store::MailEntry* e = EntryAt(row);
    if (!e) continue;
    // A message that is already open is brought to the front instead of getting a second window.
    auto open = std::find_if(m_windows.begin(), m_windows.end(),
                             [&](const auto& w) { return w.window && w.fileName == e->fileName(); });
    if (open != m_windows.end()) {
      open->window->showNormal();
      open->window->raise();
      open->window->activateWindow();
      continue;
    }
    // MarkRead is written first so that the || never skips it for later rows.
    changed = store::MarkRead(*e) || changed;
    const int number = NextWindowNumber();
    QWidget* window = OpenMessageWindow(*e, number);
    m_windows.push_back({e->fileName(), window, number});
    m_box->Model()->RowChanged(row);
    EntryOpened(*e);
  }
  // The list is saved once, after the loop, and only if some entry changed state.
  if (changed && store::SaveMailList(*m_list) < 0)
    kit::ShowMessage("Mail Message Open", "The message index " + m_path + " could not be saved.");
  CommandStateChanged();
}

QWidget* BaseIndexForm::OpenMessageWindow(const store::MailEntry& entry, int windowNumber) {
  return new compose::ui::MessageWin(this, entry, windowNumber, "InBox");
}

// When a listed window moves to another message, its record takes the new name and the previously
// shown entry's row is redrawn. A window not yet listed is added with a new number.
void BaseIndexForm::WindowShows(QWidget* window, const store::MailEntry& entry) {
  for (auto& [name, open, number] : m_windows)
    if (open == window) {
      std::string previous = name;
      name = entry.fileName();
      if (store::MailEntry* e = store::FindMailEntry(*m_list, previous)) RowChanged(*e);
      return;
    }
  m_windows.push_back({entry.fileName(), window, NextWindowNumber()});
  CommandStateChanged();
}

std::string BaseIndexForm::MessagePathOf(const store::MailEntry& entry) const { return store::MessagePath(m_path, entry); }

// Returns false when there is no list, no such entry or the removal fails; on success it saves the
// list and reloads the rows.
bool BaseIndexForm::DeleteEntry(const std::string& fileName) {
  store::MailEntry* e = m_list ? store::FindMailEntry(*m_list, fileName) : nullptr;
  if (!e || store::RemoveMailEntry(*m_list, e) < 0) return false;
  store::SaveMailList(*m_list);
  m_box->Model()->Reload();
  ListChanged();
  return true;
}

std::optional<store::MailEntry> BaseIndexForm::StepEntry(QWidget* window, const std::string& fileName,
                                                         compose::ui::Step step, compose::ui::DeleteCurrent remove) {
  store::MailEntry* current = m_list ? store::FindMailEntry(*m_list, fileName) : nullptr;
  if (!current) return std::nullopt;
  int row = RowOf(current);
  // At the first row, row - 1 is -1, which EntryAt turns into null.
  store::MailEntry* target = EntryAt(step == compose::ui::Step::Next ? row + 1 : row - 1);
  // Entries are named, not held: a deletion reloads the rows.
  std::string targetName = target ? target->fileName() : std::string();
  // Deleting reloads the list, so the target is found again by its saved name rather than through
  // the old pointer.
  if (remove == compose::ui::DeleteCurrent::Yes) DeleteEntry(fileName);
  target = targetName.empty() ? nullptr : store::FindMailEntry(*m_list, targetName);
  if (!target) return std::nullopt;
  // Saves only when MarkRead reports a change.
  if (store::MarkRead(*target)) store::SaveMailList(*m_list);
  WindowShows(window, *target);
  RowChanged(*target);
  // The selection follows the message the window now shows.
  m_box->SelectOnly(RowOf(target));
  EntryOpened(*target);
  return *target;
}

std::optional<store::MailEntry> BaseIndexForm::StepSearchHit(QWidget* window, const std::string& fileName,
                                                             compose::ui::Step step) {
  // Walks m_hits, the file names found by the last TextSearch, starting from the current file. A
  // file that is not a hit starts at -1, so Next goes to the first hit and Previous finds none.
  if (m_hits.empty() || !m_list) return std::nullopt;
  auto at = std::find(m_hits.begin(), m_hits.end(), fileName);
  std::ptrdiff_t index = at == m_hits.end() ? -1 : at - m_hits.begin();
  for (;;) {
    index += step == compose::ui::Step::Next ? 1 : -1;
    // Stepping stops at either end of the hits and does not wrap around.
    if (index < 0 || index >= std::ptrdiff_t(m_hits.size())) return std::nullopt;
    // A hit deleted since the search is passed over.
    if (store::MailEntry* e = store::FindMailEntry(*m_list, m_hits[std::size_t(index)])) {
      if (store::MarkRead(*e)) store::SaveMailList(*m_list);
      WindowShows(window, *e);
      RowChanged(*e);
      EntryOpened(*e);
      return *e;
    }
  }
}

// Selects only this entry and runs MoveCopy with the pick list (-1). Returns true when at least
// one message was filed.
bool BaseIndexForm::FileEntry(const std::string& fileName, bool move) {
  store::MailEntry* e = m_list ? store::FindMailEntry(*m_list, fileName) : nullptr;
  if (!e) return false;
  m_box->SelectOnly(RowOf(e));
  return MoveCopy(move, -1) > 0;
}

void BaseIndexForm::MainCommand(int command) {
  if (onMainCommand) onMainCommand(command);
}

std::vector<QWidget*> BaseIndexForm::MessageWindows() const {
  // When set, the allMessageWindows callback answers for every view; otherwise only this view's
  // own windows are returned.
  return allMessageWindows ? allMessageWindows() : OpenWindows();
}

// Drops records whose window is gone, whose address matches, or that show the same file. It then
// redraws that file's row and saves the list when the window changed the message's status.
void BaseIndexForm::MessageClosed(const std::string& fileName, bool statusChanged, std::intptr_t window) {
  // Compared as a number only: the window may be gone by now.
  std::erase_if(m_windows, [&](const OpenWindow& w) {
    // An empty file name, as in a window for a new message, matches only by address.
    return !w.window || reinterpret_cast<std::intptr_t>(w.window.data()) == window ||
           (!fileName.empty() && w.fileName == fileName);
  });
  CommandStateChanged();
  if (!m_list) return;
  if (store::MailEntry* e = store::FindMailEntry(*m_list, fileName)) RowChanged(*e);
  if (statusChanged) store::SaveMailList(*m_list);
}

int BaseIndexForm::NextWindowNumber() const {
  // The smallest positive number no live window holds; for example, with windows 1 and 3 open it
  // returns 2.
  for (int n = 1;; ++n)
    if (std::none_of(m_windows.begin(), m_windows.end(), [n](const OpenWindow& w) { return w.window && w.number == n; }))
      return n;
}

std::optional<std::string> BaseIndexForm::AddOutgoing(const store::MailMessage& message, std::string& problem) {
  // Without a mail service the reason goes back in problem and nothing is stored.
  if (!m_service) {
    problem = "There is no outbox to store the message in.";
    return std::nullopt;
  }
  return m_service->StoreOutgoing(message, problem);
}

bool BaseIndexForm::QueueOutgoing(const std::string& fileName, bool keep) {
  if (!m_service) return false;
  // A message revised here lies in this view's own directory; one written here lies in the outbox.
  if (store::MailEntry* e = m_list ? store::FindMailEntry(*m_list, fileName) : nullptr)
    return m_service->Queue(store::MessagePath(m_path, *e), e->fileName(), keep);
  // In the outbox view itself, a name missing from its list gives false.
  return !IsOutbox() && m_service->QueueFromOutbox(fileName, keep);
}

bool BaseIndexForm::IsOutbox() const { return m_outbox && static_cast<const BaseIndexForm*>(m_outbox) == this; }

void BaseIndexForm::MarkReplied(const std::string& fileName) {
  store::MailEntry* e = m_list ? store::FindMailEntry(*m_list, fileName) : nullptr;
  // Nothing is saved or redrawn unless MarkReplied reports a change.
  if (!e || !store::MarkReplied(*e)) return;
  if (store::SaveMailList(*m_list) < 0)
    kit::ShowMessage("Mail Item Reply", "The message index " + m_path + " could not be saved.");
  RowChanged(*e);
}

QWidget* BaseIndexForm::OpenNewMessageWindow() {
  const int number = NextWindowNumber();
  // The blank window's record has an empty file name until WindowShows names it.
  auto* window = new compose::ui::MessageWin(this, std::nullopt, number, "InBox");
  m_windows.push_back({std::string(), window, number});
  CommandStateChanged();
  return window;
}

QWidget* BaseIndexForm::NewMessage(const std::optional<compose::HeaderValues>& fields, const std::string& body) {
  // The header dialog comes first; cancelling it opens no window and returns null.
  compose::ui::EditHeaderForm dialog(this, nullptr, compose::HeaderMode::NewOrReply);
  if (fields) dialog.Preset(*fields);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  // The cast holds because OpenNewMessageWindow creates a MessageWin.
  auto* window = static_cast<compose::ui::MessageWin*>(OpenNewMessageWindow());
  window->StartNewMessage(&dialog, body);
  return window;
}

QWidget* BaseIndexForm::RecoverDraft(const std::string& workText) {
  auto* window = static_cast<compose::ui::MessageWin*>(OpenNewMessageWindow());
  window->RecoverDraft(workText);
  return window;
}

void BaseIndexForm::Delete() {
  // Does nothing when no row is selected or there is no list.
  if (m_box->SelectedRows().empty() || !m_list) return;
  if (CurrentSettings().confirmDeleteIndex &&
      kit::ShowMessage("Mail Item Delete", "Delete the marked mail items?", kit::MessageButtons::OkCancel,
                       kit::MessageIcon::Question) != kit::MBID_OK)
    return;
  // Entries go first, rows after: the rows are the list's positions.
  std::vector<store::MailEntry*> doomed;
  for (int row : m_box->SelectedRows())
    if (store::MailEntry* e = EntryAt(row)) doomed.push_back(e);
  for (store::MailEntry* e : doomed) {
    for (auto& [name, window, number] : m_windows)
      if (window && name == e->fileName()) window->close();
    // Removal stops at the first failure, but the list is still saved and the rows reloaded with
    // whatever was removed.
    if (store::RemoveMailEntry(*m_list, e) < 0) break;
  }
  store::SaveMailList(*m_list);
  m_box->Model()->Reload();
  ListChanged();
}

void BaseIndexForm::AddMoveCopyMenu(QMenu& menu, const char* title, bool move) {
  QMenu* sub = menu.addMenu(kit::ui::MnemonicText(title));
  // "New" takes the submenu's base command, and folder i follows at base + 1 + i.
  AddItem(*sub, "~+ - New", MoveCopyMenuCommand(move, kNewFolder));
  // Without a folder list, the submenu holds only "New".
  if (!m_folders || !m_folders->Folders()) return;
  int i = 0;
  for (store::FolderEntry* f : MoveCopyMenuFolders(*m_folders->Folders())) {
    std::string text = MoveCopyMenuText(i, f->description);
    QAction* action = sub->addAction(kit::ui::MnemonicText(text));
    // The command number is captured when the action is made; OnCommand maps it back through
    // MoveCopyMenuChoice.
    connect(action, &QAction::triggered, this, [this, command = MoveCopyMenuCommand(move, i)] { OnCommand(command); });
    ++i;
  }
}

// menuFolder is a position in MoveCopyMenuFolders' list when 0 or more, -1 for the pick list and
// -2 for a new folder. Returns how many messages were filed.
int BaseIndexForm::MoveCopy(bool move, int menuFolder) {
  std::vector<int> rows = m_box->SelectedRows();
  if (rows.empty() || !m_list || !m_folders || !m_folders->Folders()) return 0;
  store::FolderList& folders = *m_folders->Folders();
  store::FolderEntry* target = nullptr;
  if (menuFolder >= 0) {
    auto menu = MoveCopyMenuFolders(folders);
    // A position beyond the current submenu folders beeps a warning and files nothing.
    if (menuFolder >= int(menu.size())) {
      kit::Dialogs().Alarm(kit::WA_WARNING);
      return 0;
    }
    target = menu[std::size_t(menuFolder)];
  } else {
    std::vector<std::string> names;
    for (auto& f : folders.entries) names.push_back(f.description);
    auto mode = menuFolder == -2 ? dialogs::ui::PickFolderForm::Mode::New : dialogs::ui::PickFolderForm::Mode::Pick;
    // Creates a folder and returns its position in folders.entries, the same order as names. It
    // returns -1 when creation fails or the folder is not found there.
    dialogs::ui::PickFolderForm pick(this, mode, names, [this, &folders] {
      store::FolderEntry* made = m_folders->NewFolder();
      if (!made) return -1;
      int at = 0;
      for (auto& f : folders.entries) {
        if (&f == made) return at;
        ++at;
      }
      return -1;
    });
    if (pick.exec() != QDialog::Accepted || pick.Choice() < 0) return 0;
    // Choice indexes folders.entries, whose order matches the names list.
    target = folders.entries.At(std::size_t(pick.Choice()));
  }
  if (!target) return 0;
  std::string userDirectory = store::FolderUserDirectory(folders);
  std::vector<store::MailEntry*> moved;
  int filed = 0;
  for (int row : rows) {
    store::MailEntry* e = EntryAt(row);
    if (!e) continue;
    // Only a copy result of 1 counts as filed; any other message stays in the list, even when
    // moving.
    if (store::CopyMessageToFolder(*e, m_path, userDirectory, target->directory) != 1) continue;
    ++filed;
    if (move) moved.push_back(e);
  }
  if (move) {
    // Entries are removed only after all copies are done, so the rows stay valid during the copy
    // loop.
    for (store::MailEntry* e : moved) store::RemoveMailEntry(*m_list, e);
    store::SaveMailList(*m_list);
    m_box->Model()->Reload();
  }
  // The target folder is told of the update even when nothing was filed.
  m_folders->FolderUpdated(*target);
  ListChanged();
  return filed;
}

void BaseIndexForm::SaveAsText() {
  std::vector<int> rows = m_box->SelectedRows();
  if (rows.empty()) return;
  // The toolkit's own overwrite question would come before ours; ours offers appending.
  QString chosen = QFileDialog::getSaveFileName(this, "Save as text", {}, {}, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return;
  std::string file = chosen.toStdString();
  // With no existing file, no separator is used and the file is replaced.
  int separator = dialogs::ui::FileExistsForm::kNoSeparator;
  TextFileMode mode = TextFileMode::Replace;
  if (std::filesystem::exists(file)) {
    dialogs::ui::FileExistsForm ask(this, separator);
    ask.exec();
    // Cancel abandons the save, and any choice other than Append replaces the file.
    if (ask.Chosen() == dialogs::ui::FileExistsForm::kCancel) return;
    if (ask.Chosen() == dialogs::ui::FileExistsForm::kAppend) mode = TextFileMode::Append;
  }
  std::vector<std::string> paths;
  for (int row : rows)
    if (const store::MailEntry* e = EntryAt(row)) paths.push_back(store::MessagePath(m_path, *e));
  if (!SaveMessagesAsText(file, paths, mode,
                          separator == dialogs::ui::FileExistsForm::kDashedLine ? TextSeparator::DashedLine
                                                                                : TextSeparator::None))
    kit::ShowMessage("Save as text", "The file " + file + " could not be written completely.");
}

void BaseIndexForm::Print(bool formatted) {
  std::vector<int> rows = m_box->SelectedRows();
  auto* printer = kit::ObjectRegistry::Instance().GetObject<work::PrintThread>(work::kPrintThreadObject);
  // A missing selection or a missing print thread beeps a warning instead of printing.
  if (rows.empty() || !printer) return kit::Dialogs().Alarm(kit::WA_WARNING);
  auto* document = kit::ObjectRegistry::Instance().GetObject<work::FormattedPrinter>(work::ui::kFormattedPrinterObject);
  // Only formatted printing needs the formatted printer object and a printer; draft printing skips
  // this check.
  if (formatted && !(document && document->HasPrinter())) {
    kit::ShowMessage("Mail Item Print", "Sorry, a valid printer was not found - cannot print in formatted mode.");
    return;
  }
  if (CurrentSettings().confirmPrintIndex &&
      kit::ShowMessage("Mail Item Print", "Print the marked mail items?", kit::MessageButtons::OkCancel,
                       kit::MessageIcon::Question) != kit::MBID_OK)
    return;
  std::vector<const store::MailEntry*> entries;
  for (int row : rows)
    if (const store::MailEntry* e = EntryAt(row)) entries.push_back(e);
  // Every job is queued, and only the last one carries Release::Yes.
  for (std::size_t i = 0; i < entries.size(); ++i)
    printer->Enqueue(store::MessagePath(m_path, *entries[i]), entries[i]->fileName(),
                     formatted ? work::kFormattedTemplate : work::kDraftTemplate, formatted,
                     i + 1 == entries.size() ? work::PrintThread::Release::Yes : work::PrintThread::Release::No,
                     false);
}

void BaseIndexForm::Rebuild() {
  if (!m_list) return;
  // This question is always asked, unlike Delete and Print, which consult the settings.
  if (kit::ShowMessage("Rebuild Index", "Are you sure you want to rebuild the message index for the displayed notebook page?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question) != kit::MBID_OK)
    return;
  int rebuilt = 0;
  {
    // The retrieval thread appends to the inbox index only while it holds the network lock.
    bMutexSemaphore* lock = RebuildLock();
    // With no lock for this view, the rebuild runs unlocked.
    if (lock) lock->Request();
    rebuilt = store::RebuildMailList(*m_list, RebuildSelection());
    if (lock) lock->Release();
  }
  if (rebuilt < 0) kit::ShowMessage("Rebuild Index", "The message index " + m_path + " could not be written.");
  // UM_ENTRYSENT reaches EntrySent, which reloads the list into the rows when it is handled.
  Post(UM_ENTRYSENT);
}

void BaseIndexForm::Sort() {
  if (!m_list) return;
  // The dialog edits a copy, so the list's order changes only on accept. The spec is written to
  // disk only when the dialog says so, but the list is re-sorted either way.
  store::SortSpec order = m_list->sortSpec;
  dialogs::ui::SortOrderForm form(this, order);
  if (form.exec() != QDialog::Accepted) return;
  m_list->sortSpec = order;
  if (form.Saved()) store::WriteSortSpec(*m_list);
  store::ResortMailList(*m_list);
  Post(UM_ENTRYSENT);
}

void BaseIndexForm::TextSearch() {
  if (!m_list) return;
  dialogs::ui::ListSearchForm form(this, m_searchText);
  if (form.exec() != QDialog::Accepted) return;
  m_searchText = form.Text();
  // Find and text search share the text; the search keeps it in its normal form.
  addressing::NormaliseExpression(m_searchText);
  m_hits.clear();
  // Hits are kept as file names, which survive reloads.
  for (store::MailEntry* e : addressing::SearchMailList(*m_list, m_searchText)) m_hits.push_back(e->fileName());
  CommandStateChanged();
  m_box->UnselectAll();
  SelectHits();
  if (!m_hits.empty()) {
    std::vector<int> rows = m_box->SelectedRows();
    // Scrolls to the first selected hit.
    if (!rows.empty()) m_box->scrollTo(m_box->Model()->index(rows.front(), 0));
    // Open the first hit alone, then show all hits selected again.
    store::MailEntry* first = store::FindMailEntry(*m_list, m_hits.front());
    m_box->SelectOnly(RowOf(first));
    Open();
    SelectHits();
  }
}

void BaseIndexForm::SelectHits() {
  if (!m_list) return;
  // One pass over the rows: a search may hit thousands of a hundred thousand messages.
  std::unordered_set<std::string> hits(m_hits.begin(), m_hits.end());
  std::vector<int> rows;
  // The loop stops early once every hit has been found.
  for (int row = 0, n = RowCount(); row < n && !hits.empty(); ++row)
    if (hits.erase(EntryAt(row)->fileName())) rows.push_back(row);
  m_box->SelectRows(rows);
}

// Any UM_ENTRYSENT reloads the whole list from its file.
void BaseIndexForm::EntrySent(kit::PostedMessage&) { ReloadList(); }

void BaseIndexForm::OnMessage(kit::PostedMessage& m) {
  switch (m.id) {
    case UM_ENTRYSENT:
      EntrySent(m);
      return;
    case UM_MESSAGECLOSED:
      // mp1 says whether the status changed and mp2 carries the window's address; a message
      // without a string payload is ignored.
      if (auto* name = m.PayloadAs<std::string>()) MessageClosed(*name, m.mp1 != 0, m.mp2);
      return;
    default:
      return;
  }
}

bool BaseIndexForm::OnCommand(int command) {
  // Submenu items are tested before the switch because they fill two ranges of 200 commands from
  // each base.
  if (std::optional<MoveCopyChoice> choice = MoveCopyMenuChoice(command)) {
    MoveCopy(choice->move, choice->folder);
    return true;
  }
  switch (command) {
    case VC_OPEN:
      Open();
      return true;
    case VC_CLOSE:
      CloseSelectedWindows();
      return true;
    case VC_DELETE:
      Delete();
      return true;
    case VC_MOVE:
    case VC_COPY:
      // Plain Move and Copy ask for the folder through the pick list.
      MoveCopy(command == VC_MOVE, kPickedFolder);
      return true;
    case VC_SAVE_AS_TEXT:
      SaveAsText();
      return true;
    case VC_REBUILD:
      Rebuild();
      return true;
    case VC_SORT:
      Sort();
      return true;
    case VC_TEXT_SEARCH:
      TextSearch();
      return true;
    case VC_SELECT_HITS:
      SelectHits();
      return true;
    case VC_PRINT_FORMATTED:
    case VC_PRINT_DRAFT:
      Print(command == VC_PRINT_FORMATTED);
      return true;
    case VC_PRINTER_SETUP:
      work::ui::RunPrinterSetup(this);
      return true;
    default:
      // Commands not handled here go on to BaseMainForm.
      return BaseMainForm::OnCommand(command);
  }
}

void BaseIndexForm::FillRowMenu(QMenu& menu) {
  AddItem(menu, "~Open...", VC_OPEN);
  AddResendItem(menu);
  AddItem(menu, "~Close...", VC_CLOSE);
  AddHelpItems(menu);
  AddItem(menu, "Select ~all", VC_SELECT_ALL);
  AddItem(menu, "~Unselect all", VC_UNSELECT_ALL);
  AddItem(menu, "~Sort list...", VC_SORT);
  AddItem(menu, "~Delete...", VC_DELETE);
  AddMoveCopyMenu(menu, "~Move", true);
  AddMoveCopyMenu(menu, "~Copy", false);
  AddItem(menu, "~Save as text...", VC_SAVE_AS_TEXT);
  AddItem(menu, "~Print (Formatted)", VC_PRINT_FORMATTED);
  AddItem(menu, "Print (~Draft)", VC_PRINT_DRAFT);
  AddItem(menu, "Printer ~Setup", VC_PRINTER_SETUP);
  AddItem(menu, "~Rebuild message index...", VC_REBUILD);
}

// The menu for space outside the rows holds only commands that need no row under the pointer.
void BaseIndexForm::FillSpaceMenu(QMenu& menu) {
  AddHelpItems(menu);
  AddItem(menu, "Select ~all", VC_SELECT_ALL);
  AddItem(menu, "~Unselect all", VC_UNSELECT_ALL);
  AddItem(menu, "~Sort list...", VC_SORT);
  AddItem(menu, "~Rebuild message index...", VC_REBUILD);
}

}  // namespace shell::ui
