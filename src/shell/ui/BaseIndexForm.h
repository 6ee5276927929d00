#pragma once
// A view on one mail list: the inbox, the outbox or a folder. Rows follow the list's order; a row's
// entry is the list's entry at the same position.
#include <QIcon>
#include <QPointer>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/Composition.h"
#include "compose/ui/MessageIndex.h"
#include "kit/MutexSemaphore.h"
#include "shell/ui/BaseMainForm.h"
#include "store/MailList.h"

namespace work {
class MailService;
}

namespace shell::ui {

class FolderIndexForm;
class OutBoxForm;

class BaseIndexForm : public BaseMainForm, public compose::ui::MessageIndex {
 public:
  BaseIndexForm(QWidget* owner, std::string placementName, std::string indexPath);
  ~BaseIndexForm() override;

  store::MailList* List() const { return m_list.get(); }
  const std::string& IndexPath() const { return m_path; }
  // Log-in points the view at another index; log-out passes an empty path (an empty list).
  void SetIndexPath(std::string path);
  void SetFolders(FolderIndexForm* folders) { m_folders = folders; }
  // The outbox view (the outbox view is its own).
  void SetOutbox(OutBoxForm* outbox) { m_outbox = outbox; }
  // Where what is written in this view's windows is stored and queued; null: nowhere.
  void SetService(work::MailService* service) { m_service = service; }

  void LoadRows() override;
  // Reads the index file again and shows it.
  void ReloadList();
  int RowCount() const override;
  std::string RowTextAt(int row) const override;
  store::MailEntry* EntryAt(int row) const;
  int RowOf(const store::MailEntry* entry) const;

  bool OnCommand(int command) override;
  bool HasSearchHits() const override { return !m_hits.empty(); }
  // The open message windows, oldest first.
  std::vector<QWidget*> OpenWindows() const;
  bool IsOpen(const store::MailEntry& entry) const;
  void CloseSelectedWindows();
  void CloseAllWindows();

  // What the message windows of this view ask of it.
  std::string MessagePathOf(const store::MailEntry& entry) const override;
  bool DeleteEntry(const std::string& fileName) override;
  std::optional<store::MailEntry> StepEntry(QWidget* window, const std::string& fileName, compose::ui::Step step,
                                            compose::ui::DeleteCurrent remove) override;
  std::optional<store::MailEntry> StepSearchHit(QWidget* window, const std::string& fileName,
                                                compose::ui::Step step) override;
  bool FileEntry(const std::string& fileName, bool move) override;
  void MainCommand(int command) override;
  std::vector<QWidget*> MessageWindows() const override;
  kit::WindowRef IndexWindow() const override { return Ref(); }
  std::optional<std::string> AddOutgoing(const store::MailMessage& message, std::string& problem) override;
  bool QueueOutgoing(const std::string& fileName, bool keep) override;
  void MarkReplied(const std::string& fileName) override;
  bool IsOutbox() const override;

  // "~New message...": the header dialog for a new message, then a window that writes it. The
  // fields given start the dialog (a mailto address); `body` goes before the template's text.
  // Returns the window, or null when the dialog was cancelled.
  QWidget* NewMessage(const std::optional<compose::HeaderValues>& fields = std::nullopt, const std::string& body = {});
  // A draft left by a crash, in a new message window of this view, saved there under the window's
  // own work file.
  QWidget* RecoverDraft(const std::string& workText);

  // Set by the main window: its commands, and every message window of the program.
  std::function<void(int command)> onMainCommand;
  std::function<std::vector<QWidget*>()> allMessageWindows;

 protected:
  void OnMessage(kit::PostedMessage& message) override;
  static QIcon StatusIcon(const QColor& colour, char letter);
  // The attribute numbers of received mail differ between the inbox and the other views.
  void SetStatusAttributes(int read, int fresh, int replied);
  // Widens the date and time column to what the local formats need, when they need more.
  void FitDateColumn();
  virtual std::string RowText(const store::MailEntry& entry, int row) const = 0;
  virtual unsigned RebuildSelection() const = 0;
  virtual void EntryOpened(const store::MailEntry&) {}
  // The message window of an entry of this view, shown.
  virtual QWidget* OpenMessageWindow(const store::MailEntry& entry, int windowNumber);
  // UM_ENTRYSENT: what the view does when the list changed on disk or was re-sorted.
  virtual void EntrySent(kit::PostedMessage& message);
  void FillRowMenu(QMenu& menu) override;
  void FillSpaceMenu(QMenu& menu) override;
  virtual void AddResendItem(QMenu&) {}
  // Held while the list is rebuilt by a view whose index another thread stores into in two steps
  // (the message files first, their lines later, as the retrieval thread does): the index's own lock,
  // which the rebuild takes, covers only the second. Null where every writer files under that lock.
  virtual bMutexSemaphore* RebuildLock() { return nullptr; }

  void Open();
  void Delete();
  // `menuFolder` is the position among the submenu folders, -1 for the pick list, -2 for a new folder.
  // Returns the number of messages filed.
  int MoveCopy(bool move, int menuFolder);
  void SaveAsText();
  // Hands the selected rows' messages to the print thread, formatted or draft.
  void Print(bool formatted);
  void Rebuild();
  void Sort();
  void TextSearch();
  void SelectHits();
  void MessageClosed(const std::string& fileName, bool statusChanged, std::intptr_t window);
  // The lowest window number no open window of this view has: a closed window's number is given
  // again, never one still in use (its work file and placement are that window's).
  int NextWindowNumber() const;
  void RowChanged(const store::MailEntry& entry);

  std::string m_path;
  std::unique_ptr<store::MailList> m_list;
  FolderIndexForm* m_folders = nullptr;
  OutBoxForm* m_outbox = nullptr;
  work::MailService* m_service = nullptr;

 private:
  struct OpenWindow {
    std::string fileName;  // empty for a new message
    QPointer<QWidget> window;
    int number;
  };
  QWidget* OpenNewMessageWindow();
  void AddMoveCopyMenu(QMenu& menu, const char* title, bool move);
  // The window now shows another entry: it is found under that entry's name from now on.
  void WindowShows(QWidget* window, const store::MailEntry& entry);

  std::vector<std::string> m_hits;  // file names of the last text search's hits
  std::vector<OpenWindow> m_windows;
};

}  // namespace shell::ui
