#pragma once
// The outbox view (mode 0; the send thread's list) and, in folder mode (1), the view of one folder.
#include <memory>

#include "shell/ui/BaseIndexForm.h"
#include "store/FolderEntry.h"
#include "work/MailService.h"

namespace shell::ui {

class OutBoxForm final : public BaseIndexForm, public work::OutboxKeeper {
 public:
  enum Mode { kOutbox = 0, kFolder = 1 };
  OutBoxForm(QWidget* owner, std::string indexPath, Mode mode, const store::FolderEntry* folder = nullptr);
  ~OutBoxForm() override;

  Mode ViewMode() const { return m_mode; }
  // The folder shown (folder mode); null for the outbox.
  const store::FolderEntry* Folder() const { return m_folder; }
  // Entries not yet sent ("S").
  int UnsentCount() const;
  // The mail service stores a message written in any window into this list (outbox mode only).
  store::MailList* OutboxList() override;
  void OutboxChanged() override;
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
};

}  // namespace shell::ui
