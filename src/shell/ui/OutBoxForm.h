#pragma once
// The outbox view (mode 0; the send thread's list) and, in folder mode (1), the view of one folder.
#include <memory>

#include "shell/ui/BaseIndexForm.h"
#include "store/FolderEntry.h"
#include "work/SendThread.h"

namespace shell::ui {

class OutBoxForm final : public BaseIndexForm {
 public:
  enum Mode { kOutbox = 0, kFolder = 1 };
  OutBoxForm(QWidget* owner, std::string indexPath, Mode mode, const store::FolderEntry* folder = nullptr);
  ~OutBoxForm() override;

  // Outbox only: starts the send thread, which takes turns on the network with the retrieval
  // thread through `networkLock` (that thread must outlive the send thread: StopSending first).
  void StartSending(bMutexSemaphore& networkLock, kit::WindowRef main, work::SendThread::Options options = {});
  void StopSending();
  work::SendThread* Sender() const { return m_sender.get(); }
  // At each check time: lets the send thread make another pass over its queue when a failed send
  // waits in it.
  void RetrySending();

  Mode ViewMode() const { return m_mode; }
  // The folder shown (folder mode); null for the outbox.
  const store::FolderEntry* Folder() const { return m_folder; }
  // Entries not yet sent ("S").
  int UnsentCount() const;
  // Outbox: a new outbox file and entry for a message written in any window (its file name, or
  // none with the reason), and a message file handed to the send thread (false without one).
  std::optional<std::string> AddOutgoingEntry(const store::MailMessage& message, std::string& problem);
  bool QueueFile(const std::string& path, const std::string& fileName, bool keep);
  // The main window shows a folder page's status line from here.
  std::function<void(const std::string& line)> onFolderStatus;

 protected:
  std::string RowText(const store::MailEntry& entry, int row) const override;
  unsigned RebuildSelection() const override;
  void EntryOpened(const store::MailEntry& entry) override;
  QWidget* OpenMessageWindow(const store::MailEntry& entry, int windowNumber) override;
  void EntrySent(kit::PostedMessage& message) override;
  void OnMessage(kit::PostedMessage& message) override;
  void AddResendItem(QMenu& menu) override;
  bool OnCommand(int command) override;

 private:
  // Hands a message to the send thread, named by its file name so that a reload of this list while
  // it is sent leaves nothing dangling. False without a send thread.
  bool QueueForSending(const store::MailEntry& entry);
  void QueueUnsent();

  Mode m_mode;
  const store::FolderEntry* m_folder;
  std::unique_ptr<work::SendThread> m_sender;
};

}  // namespace shell::ui
